/*
 * Tests for the Vorta decoder that write their streams bit by bit and compare exact pixels, status
 * values and log lines. The helpers at the top write a start marker with its mode, a strip header
 * and an end marker; each test puts its own block or tile codes between them. A stream then goes
 * either through VortaDecoder, the wrapper that logs an error and replaces its core, or straight
 * through a VORTA_Decoder core, whose status and internal state can be read afterwards. Codes must
 * be written in exactly the order the decoder reads them, because one bit too many or too few
 * shifts everything up to the end marker.
 */
#include "BitWriter.h"
#include "FrameBuffer.h"
#include "LogCapture.h"
#include "Logger.h"
#include "VortaDecoder.h"

#include <gtest/gtest.h>

using namespace ZyrCodec;
using DecoderTests::BitWriter;
using DecoderTests::FrameBuffer;
using DecoderTests::Rect;

namespace {

// In mode 1 the runs of the activity map must follow at once, before the first strip; in modes 0
// and 2 nothing comes between this and the next marker.
void begin(BitWriter& w, uint32_t mode)
{
    w.bits(VORTA_Decoder::kStartMarker, 9);
    w.bits(mode, 2);
}

// Seven bits hold values up to 127, so a test can also code a quality above the allowed 100.
void strip(BitWriter& w, uint32_t quality = 70)
{
    w.bits(VORTA_Decoder::kStripMarker, 9);
    w.bits(quality, 7);
}

// Besides closing the stream, the marker proves alignment: a decoder that read a wrong number of
// bits before it finds another value here and fails.
void end(BitWriter& w)
{
    w.bits(VORTA_Decoder::kEndMarker, 9);
}

// A new colour built from palette entry index (holding base).
void newColour(BitWriter& w, uint32_t index, uint32_t base, uint32_t colour)
{
    // A 0 bit means no palette hit. The three components follow, lowest byte first, each as a
    // distance from the base and a sign bit that is 1 for downwards. From 0xFFFFFF to 0x3366CC the
    // distances are 51, 153 and 204, each followed by a 1. The caller must pass as base the colour
    // that the decoder's palette holds at index, or the result is another colour.
    w.bit(0);
    w.code1(1, index);
    for (unsigned shift = 0; shift <= 16; shift += 8) {
        const int from = int((base >> shift) & 0xFF);
        const int to = int((colour >> shift) & 0xFF);
        w.code0(1, uint32_t(std::abs(to - from)));
        // An unchanged component has no sign bit; writing one would shift the rest of the stream.
        if (to != from) {
            w.bit(to < from ? 1 : 0);
        }
    }
}

// The core with the state a test reads open to it.
class OpenVortaCore final : public VORTA_Decoder
{
public:
    // The accessors return pointers and references into the core itself, so they show its current
    // state and must not outlive it.
    const int32_t* dequant(int t) const { return m_dequant[t]; }
    const uint32_t* palette() const { return m_palette; }
    const VORTA_DCT_Buffer& dct(int ch) const { return m_dct[ch]; }
};

// One update through the decoder the codec layer makes; true when decoded.
bool decode(VortaDecoder& decoder, const BitWriter& w, FrameBuffer& frame, const Rect& rect)
{
    return DecoderTests::decodes(decoder, w.bytes(), frame, rect);
}

// The same update straight through a core, which keeps its state for the
// test to read; its status.
uint32_t decodeCore(VORTA_Decoder& core, const BitWriter& w, FrameBuffer& frame, const Rect& r)
{
    // One pointer for each line of the rectangle, aimed at its left edge inside the larger frame.
    // The core gets no stride, so the pixels around the rectangle show whether it wrote too far.
    std::vector<uint32_t*> rows(size_t(r.height));
    for (int i = 0; i < r.height; ++i) {
        rows[size_t(i)] = &frame.pixels[size_t(r.y + i) * size_t(frame.w) + size_t(r.x)];
    }
    return core.decode_image(uint32_t(r.width), uint32_t(r.height), w.bytes().data(),
                             w.bytes().size(), rows.data());
}

} // namespace

TEST(VortaCodes, decode_0_and_decode_1_cover_the_documented_ranges)
{
    struct Case
    {
        bool second;
        unsigned k;
        uint32_t first, last;
        size_t bits;
    };
    // Each row is one length class, and both of its ends are tested. With decode_0 each further
    // class adds a prefix bit and a value bit: for k = 3 the classes hold 8, 16 and 32 values in
    // 4, 6 and 8 bits. With decode_1 the value part grows at every second class: for k = 2 the
    // lengths are 3, 4, 6, 7, 9, 10 and 12.
    const Case cases[] = {
        {false, 3, 0, 7, 4},   {false, 3, 8, 23, 6},  {false, 3, 24, 55, 8}, {true, 2, 0, 3, 3},
        {true, 2, 4, 7, 4},    {true, 2, 8, 15, 6},   {true, 2, 16, 23, 7},  {true, 2, 24, 39, 9},
        {true, 2, 40, 55, 10}, {true, 2, 56, 87, 12},
    };
    for (const Case& c : cases) {
        for (uint32_t v : {c.first, c.last}) {
            BitWriter w;
            if (c.second) {
                w.code1(c.k, v);
            } else {
                w.code0(c.k, v);
            }
            EXPECT_EQ(w.bitCount(), c.bits) << v;
            // A known pattern directly behind the code shows that the reader consumed exactly the
            // code's length, not just that it found the right value.
            w.bits(0x5, 3);
            VortaBitReader reader;
            reader.start(w.bytes().data(), w.bytes().size());
            EXPECT_EQ(c.second ? reader.decode_1(c.k) : reader.decode_0(c.k), v);
            EXPECT_EQ(reader.bits(3), 0x5u);
            EXPECT_FALSE(reader.failed());
        }
    }
}

TEST(VortaCodes, oversized_codes_and_reads_past_the_end_fail_the_reader)
{
    const uint8_t ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    VortaBitReader reader;
    reader.start(ones, sizeof ones);
    // The prefix consists of ones and finds no terminating zero, so the reader has to give up
    // instead of building an ever larger value.
    reader.decode_0(0);
    EXPECT_TRUE(reader.failed());
    // Starting again also clears the failed state, which the check after the eight bits relies on.
    // Reading the last bit of the data is still valid; the failure comes with the ninth.
    reader.start(ones, 1);
    reader.bits(8);
    EXPECT_FALSE(reader.failed());
    reader.bit();
    EXPECT_TRUE(reader.failed());
}

TEST(VortaCore, dequantisation_tables_match_the_check_values)
{
    OpenVortaCore core;
    ASSERT_EQ(core.set_compression_quality(70), 0u);
    for (int t = 0; t < 4; ++t) {
        // All four tables share the same DC entry at this quality; they differ from the first AC
        // entry on.
        EXPECT_EQ(core.dequant(t)[0], 68813);
    }
    EXPECT_EQ(core.dequant(0)[1], 108570);
    EXPECT_EQ(core.dequant(0)[63], 38303);
    EXPECT_EQ(core.dequant(1)[1], 139590);
    EXPECT_EQ(core.dequant(2)[1], 71585);
    EXPECT_EQ(core.dequant(3)[1], 95446);
    core.set_quality(0, 100);
    EXPECT_EQ(core.dequant(0)[0], 10813);
    // Walks every quality, table and coefficient, as a zero or negative factor would wipe out or
    // invert a coefficient.
    for (uint32_t q = 0; q <= 100; ++q) {
        core.set_quality(0, q);
        for (int t = 0; t < 4; ++t) {
            for (int j = 0; j < 64; ++j) {
                ASSERT_GT(core.dequant(t)[j], 0) << q << " " << t << " " << j;
            }
        }
    }
    EXPECT_EQ(core.set_compression_quality(101), uint32_t(VORTA_Base::QualityOutOfRange));
}

TEST(VortaCore, strip_block_sizes_follow_the_update_height)
{
    struct Case
    {
        uint32_t height, bw, bh;
    };
    // Heights up to 8 give 128 x 8, up to 16 give 64 x 16 and anything above gives 32 x 32. The
    // cases sit on both sides of each limit; every shape covers 1024 pixels.
    const Case cases[] = {{1, 128, 8},  {8, 128, 8},  {9, 64, 16}, {12, 64, 16},
                          {16, 64, 16}, {17, 32, 32}, {40, 32, 32}};
    for (const Case& c : cases) {
        uint32_t bw = 0;
        uint32_t bh = 0;
        VORTA_Decoder::strip_block_size(c.height, bw, bh);
        EXPECT_EQ(bw, c.bw) << c.height;
        EXPECT_EQ(bh, c.bh) << c.height;
    }
}

TEST(VortaDecoder, mode_0_stream_decodes_and_changes_nothing)
{
    BitWriter w;
    begin(w, 0);
    end(w);
    // Pins the bit order, highest bit first: 010111100 for the start marker, 00 for the mode,
    // 010101100 for the end marker, then four zero bits to fill the third byte.
    EXPECT_EQ(w.bytes(), (std::vector<uint8_t>{0x5E, 0x0A, 0xC0}));
    FrameBuffer frame(16, 16);
    VortaDecoder decoder;
    EXPECT_TRUE(decode(decoder, w, frame, Rect{2, 2, 10, 10}));
    EXPECT_TRUE(frame.allUntouched());
}

TEST(VortaDecoder, refuses_sizes_it_cannot_hold)
{
    BitWriter w;
    begin(w, 0);
    end(w);
    std::vector<uint32_t> row(20000, 0);
    // Every row pointer refers to the same line of 20000 pixels, which spares a full image. That
    // works because a mode 0 stream writes no pixels.
    std::vector<uint32_t*> rows(20000, row.data());
    struct Case
    {
        uint32_t width, height, status;
    };
    // A side of 20000 is accepted with a small height, so the 20000 x 20000 case is refused for
    // both sides together, while 70000 is refused even at height 1.
    const Case cases[] = {{20000, 10, 0}, {20000, 20000, 3}, {70000, 1, 3}, {0, 5, 3}};
    for (const Case& c : cases) {
        VORTA_Decoder core;
        EXPECT_EQ(
            core.decode_image(c.width, c.height, w.bytes().data(), w.bytes().size(), rows.data()),
            c.status)
            << c.width << "x" << c.height;
    }
}

TEST(VortaDecoder, stream_errors_reset_the_decoder_and_fail_only_that_update)
{
    struct Case
    {
        const char* name;
        uint32_t status;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*build)(BitWriter&);
    };
    const Case cases[] = {
        {"wrong end marker", 5,
         [](BitWriter& w) {
             begin(w, 0);
             w.bits(171, 9);
         }},
        {"wrong start marker", 6, [](BitWriter& w) { w.bits(187, 9); }},
        {"wrong strip marker", 5,
         [](BitWriter& w) {
             begin(w, 2);
             w.bits(221, 9);
         }},
        {"quality above 100", 4,
         [](BitWriter& w) {
             begin(w, 2);
             strip(w, 101);
         }},
        {"stream cut short", 5,
         [](BitWriter& w) {
             // The strip header and the kind bring the stream to 29 bits, which fill four bytes.
             // At most three more bits can be read, too few for the 9-bit end marker.
             begin(w, 2);
             strip(w);
             w.bits(1, 2); // single colour, then nothing
         }},
        {"palette index above 16", 5,
         [](BitWriter& w) {
             begin(w, 2);
             strip(w);
             w.bits(1, 2); // kind 1, last in row: no run
             w.bit(1);     // new current colour
             w.bit(1);     // palette hit
             // The palette has 17 entries, 0 to 16, so 17 is the first index that must be refused.
             w.code1(2, 17);
             end(w);
         }},
        {"graphics tile of 9 colours", 5,
         [](BitWriter& w) {
             begin(w, 2);
             strip(w);
             w.bits(0, 2); // transform kind
             w.bit(0);     // last in row: 0 = subdivide
             w.code1(1, 9);
             end(w);
         }},
        {"band longer than 21", 5,
         [](BitWriter& w) {
             begin(w, 2);
             strip(w);
             w.bits(0, 2);
             w.bit(1);       // transform block
             w.bit(0);       // mode 0, normal tables
             w.code1(0, 0);  // DC 0
             w.bit(0);       // has AC coefficients
             // The 63 AC coefficients form three bands of 21, coded from band 2 down to band 0; 22
             // would run over into the neighbouring band.
             w.code1(0, 22); // band 2 length
             end(w);
         }},
    };
    for (const Case& c : cases) {
        BitWriter w;
        c.build(w);
        FrameBuffer frame(12, 12);
        VORTA_Decoder core;
        core.set_compression_quality(70);
        EXPECT_EQ(decodeCore(core, w, frame, Rect{2, 2, 8, 8}), c.status) << c.name;
        // A failing update may leave pixels inside its rectangle, so only the area around it is
        // required to be untouched.
        EXPECT_TRUE(frame.untouchedOutside(Rect{2, 2, 8, 8})) << c.name;

        FrameBuffer again(12, 12);
        VortaDecoder decoder;
        TestSupport::LogCapture log(ZyrUtilities::Log::DEBUG);
        decoder.decode(DecoderTests::updateRecord(w.bytes(), Rect{2, 2, 8, 8}, 12), again.record());
        EXPECT_TRUE(
            log.contains("ERROR - VortaDecoder::decode: resetting decoder due to internal error"))
            << c.name;
        // Captured from DEBUG upwards, so this also rules out extra messages at lower levels: one
        // failure gives one line.
        EXPECT_EQ(1u, log.lines().size()) << c.name << ": " << log.text();
        // The wrapper must leave the same partial picture as the bare core.
        EXPECT_EQ(again.pixels, frame.pixels) << c.name;

        // The replaced core decodes the next update.
        BitWriter good;
        begin(good, 0);
        end(good);
        EXPECT_TRUE(decode(decoder, good, again, Rect{2, 2, 8, 8})) << c.name;
    }
}

TEST(VortaDecoder, single_colour_run_widens_the_block_to_the_row)
{
    // 40 x 20: blocks of 32 x 32; the first block's run covers the row.
    BitWriter w;
    begin(w, 2);
    strip(w);
    w.bits(1, 2);  // kind 1
    // The run is coded because this block is not the last in its row. Two blocks would span 64 x
    // 32 pixels, so both width and height are cut to the 40 x 20 update.
    w.code1(1, 1); // n = 1: two blocks wide, clipped to 40
    w.bit(1);
    newColour(w, 0, 0xFFFFFF, 0x3366CC);
    end(w);
    FrameBuffer frame(44, 22);
    OpenVortaCore core;
    core.set_compression_quality(70);
    const Rect rect{2, 1, 40, 20};
    ASSERT_EQ(decodeCore(core, w, frame, rect), 0u);
    for (int y = 1; y < 21; ++y) {
        for (int x = 2; x < 42; ++x) {
            ASSERT_EQ(frame.at(x, y), 0x3366CCu) << x << "," << y;
        }
    }
    EXPECT_TRUE(frame.untouchedOutside(rect));
    // The new colour enters at the front and pushes the former first entry, white, down by one.
    EXPECT_EQ(core.palette()[0], 0x3366CCu);
    EXPECT_EQ(core.palette()[1], 0xFFFFFFu);
    FrameBuffer again(44, 22);
    VortaDecoder decoder;
    ASSERT_TRUE(decode(decoder, w, again, rect));
    EXPECT_EQ(again.pixels, frame.pixels);
}

TEST(VortaDecoder, two_colour_block_starts_from_white_and_black)
{
    // Header 0 keeps the start pair; the first pixel is replaced (run 1) and
    // the row follows its left neighbour; the run of 63 then ends exactly on
    // the block's last pixel and no further run is read.
    BitWriter w;
    begin(w, 2);
    strip(w);
    w.bits(2, 2); // kind 2, last in row: no run
    w.bit(0);
    w.code1(2, 1);
    // Runs count up to and including the replaced pixel: 1 is the first pixel, and 1 + 63 = 64 is
    // the last of the 8 x 8 block. The 128 x 8 block is clipped before pixels are counted.
    w.code1(2, 63);
    end(w);
    FrameBuffer frame(8, 8);
    VortaDecoder decoder;
    ASSERT_TRUE(decode(decoder, w, frame, Rect{0, 0, 8, 8}));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool last = y == 7 && x == 7;
            // Row 1 is white below a black row 0, so the prediction at a row start is not a copy
            // of the pixel above.
            const uint32_t expected = y == 0 || last ? 0x000000u : 0xFFFFFFu;
            EXPECT_EQ(frame.at(x, y), expected) << x << "," << y;
        }
    }
}

TEST(VortaDecoder, dc_only_transform_tile_fills_one_colour)
{
    struct Case
    {
        uint32_t gDc;
        uint32_t pixel;
    };
    for (const Case& c : {Case{0, 0x808080u}, Case{3, 0x838383u}}) {
        BitWriter w;
        begin(w, 2);
        strip(w);
        w.bits(0, 2); // transform kind
        w.bit(1);     // last in row: 1 = transform block
        w.text("11"); // DC only
        // The channels come in the order G, Rc, Bc. With both differences at 0, the G value moves
        // all three components alike: 3 gives 0x80 + 3 = 0x83.
        w.code1(0, c.gDc);
        // As with colour distances, a zero has no sign bit.
        if (c.gDc != 0) {
            w.bit(0);
        }
        w.code1(0, 0);
        w.code1(0, 0);
        end(w);
        FrameBuffer frame(8, 8);
        VortaDecoder decoder;
        ASSERT_TRUE(decode(decoder, w, frame, Rect{0, 0, 8, 8}));
        for (uint32_t p : frame.pixels) {
            EXPECT_EQ(p, c.pixel);
        }
        OpenVortaCore core;
        core.set_compression_quality(70);
        ASSERT_EQ(decodeCore(core, w, frame, Rect{0, 0, 8, 8}), 0u);
        for (int ch = 0; ch < 3; ++ch) {
            // A tile with DC alone must leave no trace of AC coefficients in any channel.
            EXPECT_EQ(core.dct(ch).zz_bits, 0u);
        }
    }
}

TEST(VortaDecoder, activity_map_selects_the_tiles_to_decode)
{
    // 16 x 8: tile 0 inactive, tile 1 active (run 2 flips the second tile);
    // the block is partly active, so it is subdivided: tile 1 is a
    // single-colour tile keeping the current colour (white).
    BitWriter w;
    begin(w, 1);
    // The run includes the tile it flips, so 2 passes tile 0 and lands on tile 1. That is the last
    // tile of the map, so no further run is read.
    w.code0(3, 2);
    strip(w);
    // No block kind comes first: a partly active block is subdivided without being told so in the
    // stream. Tile 0 takes no bits either, being inactive.
    w.code1(1, 1); // tile kind 1
    w.bit(0);
    end(w);
    FrameBuffer frame(16, 8);
    VortaDecoder decoder;
    ASSERT_TRUE(decode(decoder, w, frame, Rect{0, 0, 16, 8}));
    EXPECT_TRUE(frame.untouchedOutside(Rect{8, 0, 8, 8}));
    EXPECT_EQ(frame.at(8, 0), 0xFFFFFFu);
    EXPECT_EQ(frame.at(15, 7), 0xFFFFFFu);

    // A run of 0 never expires: every tile takes its prediction (inactive).
    BitWriter none;
    begin(none, 1);
    none.code0(3, 0);
    strip(none);
    end(none);
    // The same decoder now gets a larger update, so it also has to cope with a change of size. The
    // strip holds no codes at all, as inactive tiles take none.
    FrameBuffer untouched(64, 64);
    ASSERT_TRUE(decode(decoder, none, untouched, Rect{0, 0, 64, 64}));
    EXPECT_TRUE(untouched.allUntouched());
}

TEST(VortaColours, palette_hits_and_new_colours_move_entries)
{
    BitWriter w;
    w.bit(1);
    w.code1(2, 0); // hit at 0: nothing moves
    newColour(w, 0, 0xFFFFFF, 0x123456);
    w.bit(1);
    w.code1(2, 16); // the entry pushed out of 15 comes back
    OpenVortaCore core;
    std::vector<uint32_t> row(8);
    std::vector<uint32_t*> rows(8, row.data());
    BitWriter mode0;
    begin(mode0, 0);
    end(mode0);
    // The colour codes alone are not a stream. A mode 0 decode first gives the core its starting
    // palette, then start() points the reader at the bare codes.
    ASSERT_EQ(core.decode_image(8, 8, mode0.bytes().data(), mode0.bytes().size(), rows.data()), 0u);
    core.start(w.bytes().data(), w.bytes().size());
    EXPECT_EQ(core.decode_color_vector(), 0xFFFFFFu);
    EXPECT_EQ(core.palette()[1], 0x000000u);
    EXPECT_EQ(core.decode_color_vector(), 0x123456u);
    // Inserting at the front moves every entry down by one: entry 15 goes to 16, and the former
    // entry 16 drops out.
    EXPECT_EQ(core.palette()[16], 0x0000FFu); // old entry 15
    EXPECT_EQ(core.decode_color_vector(), 0x0000FFu);
    EXPECT_EQ(core.palette()[0], 0x0000FFu);
    // A hit moves its entry to the front and pushes the entries before it down, so 0x123456 goes
    // from 0 to 1.
    EXPECT_EQ(core.palette()[1], 0x123456u);
}

TEST(VortaDecoder, every_cut_of_a_valid_stream_stays_inside_the_rectangle)
{
    BitWriter w;
    begin(w, 2);
    strip(w);
    w.bits(3, 2); // three-colour block
    newColour(w, 0, 0xFFFFFF, 0x112233);
    newColour(w, 1, 0xFFFFFF, 0x445566);
    newColour(w, 2, 0x000000, 0x778899);
    w.code1(2, 5);
    w.bit(1);
    // The clipped block has 12 x 8 = 96 pixels, so after the run of 5 this one reaches far past
    // its end. The decoder must stop at the block's last pixel and still find the end marker.
    w.code1(2, 200);
    end(w);
    const std::vector<uint8_t> bytes = w.bytes();
    VortaDecoder decoder;
    // One decoder serves all lengths, so each cut is decoded after the failure of the one before.
    // The last byte holds bits of the end marker, hence only the full length succeeds.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        FrameBuffer frame(20, 12);
        const Rect rect{4, 2, 12, 8};
        // A copy of its own, so that the data really ends at the cut instead of running on into
        // the remaining bytes.
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
        EXPECT_EQ(DecoderTests::decodes(decoder, part, frame, rect), cut == bytes.size()) << cut;
        EXPECT_TRUE(frame.untouchedOutside(rect)) << cut;
    }
}

TEST(VortaDecoder, only_the_last_band_sets_the_band_code_length_and_repeat_dc_reads_nothing)
{
    BitWriter w;
    begin(w, 2);
    strip(w);
    w.bits(0, 2); // transform kind
    w.bit(1);     // last in row: transform block
    w.bit(0);     // tile mode 0, normal tables
    // G: DC 0, AC present; band 2 of length 3 (magnitudes 1, 0, 0), bands 1
    // and 0 empty, read with the length band 2 set.
    w.code1(0, 0);
    w.bit(0);
    w.code1(0, 3);
    // The last magnitude of a band cannot be zero and is coded less one: this 0 means 1 and is
    // followed by its sign. The other two are real zeros without a sign.
    w.code1(0, 0);
    w.bit(0);
    w.code1(0, 0);
    w.code1(0, 0);
    // Each of these codes takes two bits. If the empty band 1 changed the code length, band 0
    // would be read with the wrong width and the following channels would be misaligned.
    w.code1(1, 0);
    w.code1(1, 0);
    // Rc and Bc: DC 0, no AC.
    for (int ch = 0; ch < 2; ++ch) {
        w.code1(0, 0);
        w.bit(1);
    }
    end(w);
    FrameBuffer frame(8, 8);
    OpenVortaCore core;
    core.set_compression_quality(70);
    ASSERT_EQ(decodeCore(core, w, frame, Rect{0, 0, 8, 8}), 0u);
    // G alone has AC coefficients, so it alone may show a value other than 0.
    EXPECT_EQ(core.dct(0).zz_bits, 1u);
    EXPECT_EQ(core.dct(1).zz_bits, 0u);
    EXPECT_EQ(core.dct(2).zz_bits, 0u);
    VortaDecoder decoder;
    ASSERT_TRUE(decode(decoder, w, frame, Rect{0, 0, 8, 8}));

    BitWriter repeat;
    begin(repeat, 2);
    strip(repeat);
    repeat.bits(0, 2);
    repeat.bit(1);
    // Reading even one more bit would eat into the end marker and fail the decode. The repeated DC
    // values are 0, which gives the mid grey checked below.
    repeat.text("101"); // repeat the DC predictors: no further bits
    end(repeat);
    ASSERT_TRUE(decode(decoder, repeat, frame, Rect{0, 0, 8, 8}));
    for (uint32_t p : frame.pixels) {
        EXPECT_EQ(p, 0x808080u);
    }
}

namespace {

// A 16 x 8 update of one new colour (kind 1, run over the row).
BitWriter singleColourUpdate(uint32_t colour)
{
    // At height 8 a block is 128 pixels wide, so a single clipped block covers the 16 pixels. It
    // is the last in its row and takes no run. The colour is coded against white, which is right
    // only while the palette's first entry is white.
    BitWriter w;
    begin(w, 2);
    strip(w);
    w.bits(1, 2);
    w.bit(1);
    newColour(w, 0, 0xFFFFFF, colour);
    end(w);
    return w;
}

// True only if the rectangle has the colour throughout and everything outside it is untouched.
bool filled(const FrameBuffer& frame, const Rect& r, uint32_t colour)
{
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            if (frame.at(x, y) != colour) {
                return false;
            }
        }
    }
    return frame.untouchedOutside(r);
}

} // namespace

TEST(VortaDecoder, decodes_again_after_its_codec_buffer_was_deleted)
{
    VortaDecoder decoder;
    const Rect rect{1, 2, 16, 8};
    FrameBuffer first(20, 12);
    ASSERT_TRUE(decode(decoder, singleColourUpdate(0x123456), first, rect));
    decoder.deleteCodecBuffer();
    decoder.deleteCodecBuffer(); // twice is harmless
    // The same frame size: the row pointers are made again, not reused.
    FrameBuffer second(20, 12);
    ASSERT_TRUE(decode(decoder, singleColourUpdate(0x654321), second, rect));
    // The first frame is still alive, so stale row pointers would paint into it and leave this one
    // untouched.
    EXPECT_TRUE(filled(second, rect, 0x654321));
}

TEST(VortaDecoder, write_image_lines_copies_rows_at_their_offsets_within_bounds)
{
    // The image is as wide as the last decode's frame: 8 pixels.
    VortaDecoder decoder;
    BitWriter nothing;
    begin(nothing, 0);
    end(nothing);
    FrameBuffer frame(8, 6);
    ASSERT_TRUE(decode(decoder, nothing, frame, Rect{0, 0, 8, 6}));

    const uint32_t row0[] = {0x000001, 0x000002, 0x000003};
    const uint32_t row1[] = {0x000011, 0x000012, 0x000013};
    const uint32_t* rows[] = {row0, row1};
    const uint32_t* missing[] = {row0, nullptr};
    FrameBuffer image(8, 6);
    uint8_t* dst = reinterpret_cast<uint8_t*>(image.pixels.data());
    const size_t bytes = image.pixels.size() * 4;

    // The image has 48 pixels, or 192 bytes. The copy ends at pixel 5 * 8 + 7 = 47, exactly on the
    // limit, and must be accepted.
    ASSERT_TRUE(decoder.writeImageLines(5, 4, 3, 2, rows, dst, bytes)); // the last pixels of the image
    EXPECT_TRUE(image.untouchedOutside(Rect{5, 4, 3, 2}));
    EXPECT_EQ(image.at(5, 4), 0x000001u);
    EXPECT_EQ(image.at(7, 4), 0x000003u);
    EXPECT_EQ(image.at(5, 5), 0x000011u);
    EXPECT_EQ(image.at(7, 5), 0x000013u);
    // With width 0 the call succeeds although rows has just two entries for a height of 5.
    EXPECT_TRUE(decoder.writeImageLines(0, 0, 0, 5, rows, dst, bytes)); // nothing to copy

    struct Refusal
    {
        const char* name;
        int x, y, w, h;
        const uint32_t* const* rows;
        size_t bytes;
    };
    // The length check counts whole lines: the short case ends at byte 172, but six lines of 32
    // bytes need 192 and 191 are offered. In the wrapping case the line end 0x80000001 times 32 is
    // 0x1000000020; cut to 32 bits that is 32 and would seem to fit, so the sum needs a wider
    // type.
    const Refusal refusals[] = {
        {"past the right edge", 6, 0, 3, 2, rows, bytes},
        {"past the last row", 0, 5, 3, 2, rows, bytes},
        {"destination too short", 0, 4, 3, 2, rows, bytes - 1},
        {"negative x", -1, 0, 3, 2, rows, bytes},
        {"negative height", 0, 0, 3, -2, rows, bytes},
        {"a row missing", 0, 0, 3, 2, missing, bytes},
        {"no rows", 0, 0, 3, 2, nullptr, bytes},
        {"offset wraps 32 bits", 0, 0x7FFFFFFF, 3, 2, rows, bytes},
    };
    // Shared by all refusals and checked after the loop. For the missing second row this means
    // that the first must not have been copied before the refusal.
    FrameBuffer untouched(8, 6);
    uint8_t* clean = reinterpret_cast<uint8_t*>(untouched.pixels.data());
    for (const Refusal& r : refusals) {
        // A new capture for each case, so that a message from an earlier refusal cannot satisfy
        // the check.
        TestSupport::LogCapture log(ZyrUtilities::Log::ERROR);
        EXPECT_FALSE(decoder.writeImageLines(r.x, r.y, r.w, r.h, r.rows, clean, r.bytes)) << r.name;
        EXPECT_TRUE(log.contains("ERROR - VortaDecoder::writeImageLines: refused")) << r.name;
    }
    EXPECT_TRUE(untouched.allUntouched());

    // After the buffers are gone there is no image width: nothing fits.
    decoder.deleteCodecBuffer();
    EXPECT_FALSE(decoder.writeImageLines(0, 0, 1, 1, rows, dst, bytes));
}
