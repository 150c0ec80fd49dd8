#include "BitWriter.h"
#include "Cpuid.h"
#include "FrameBuffer.h"
#include "LogCapture.h"
#include "Logger.h"
#include "NcDecoder.h"
#include "NcBaseDecoderMmx.h"
#include "NcTestCores.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace ZyrCodec;
using DecoderTests::BitWriter;
using DecoderTests::FrameBuffer;
using DecoderTests::OpenNcCore;
using DecoderTests::Rect;

namespace {

// Header of an update: the leading 0 bit, width, height and quality.
void header(BitWriter& block, uint32_t w, uint32_t h, uint32_t q = 65)
{
    block.bit(0);
    block.orderK(8, w);
    block.orderK(8, h);
    block.orderK(8, q);
}

// The palette block of m = 1, one literal colour, then no further explicit
// pixel: the whole block takes that colour.
void flatPaletteBlock(BitWriter& block, uint32_t colour)
{
    block.bit(0);       // palette block
    block.orderK(0, 1); // m = 1: first pixel explicit
    block.bit(0);       // k = 1
    block.bit(0);       // entry 0 is a new colour
    block.bits(colour, 24);
    block.orderK(0, 1000); // countdown beyond the block
}

// A transform block whose three planes code nothing (n = 0): flat grey from
// unchanged predictors.
void flatTransformBlock(BitWriter& block, BitWriter& coefficients)
{
    block.bit(1); // transform block
    block.bit(0); // select
    for (int plane = 0; plane < 3; ++plane) {
        coefficients.orderK(1, 0);
    }
}

// One update straight through a core: the three streams as written, the
// rectangle r of the frame as the area it may write.
int decodeCore(NcBaseDecoder& core, const BitWriter& block, const BitWriter& coefficients,
               const BitWriter& run, FrameBuffer& frame, const Rect& r)
{
    const std::vector<uint8_t> b = block.words();
    const std::vector<uint8_t> c = coefficients.words();
    const std::vector<uint8_t> u = run.words();
    int bl = int(b.size()), cl = int(c.size()), ul = int(u.size());
    return core.decode(&frame.pixels[size_t(r.y) * size_t(frame.w) + size_t(r.x)], unsigned(frame.w),
                       b.data(), bl, c.data(), cl, u.data(), ul, r.width, r.height);
}

// One update through the decoder the codec layer makes; true when decoded.
bool decode(NcDecoder& decoder, const std::vector<uint8_t>& payload, FrameBuffer& frame,
            const Rect& rect)
{
    return DecoderTests::decodes(decoder, payload, frame, rect);
}

} // namespace

TEST(NcBitReader, decodes_order_k_codes_of_the_documented_lengths)
{
    struct Case
    {
        unsigned k;
        uint32_t value;
        const char* bits;
    };
    const Case cases[] = {
        {0, 0, "1"},      {0, 1, "01"},           {0, 2, "0010"},
        {0, 5, "000101"}, {8, 200, "1 11001000"}, {8, 300, "0 100101100"},
        {1, 3, "011"},    {1, 0, "10"},           {0, 100, "0000000 1100100"},
    };
    for (const Case& c : cases) {
        BitWriter expected;
        expected.text(c.bits);
        BitWriter written;
        written.orderK(c.k, c.value);
        EXPECT_EQ(written.bytes(), expected.bytes()) << c.bits;
        EXPECT_EQ(written.bitCount(), expected.bitCount()) << c.bits;
        written.bit(1); // a marker after the code
        NcBitReader reader;
        const std::vector<uint8_t> bytes = written.words();
        reader.start(bytes.data(), bytes.size());
        uint32_t v = 0;
        ASSERT_TRUE(reader.orderK(c.k, v)) << c.bits;
        EXPECT_EQ(v, c.value) << c.bits;
        EXPECT_EQ(reader.bit(), 1u) << c.bits;
        EXPECT_FALSE(reader.exhausted()) << c.bits;
    }
}

TEST(NcBitReader, refuses_codes_longer_than_the_window_and_never_reads_past_the_end)
{
    const uint8_t zeros[3] = {0, 0, 0};
    NcBitReader reader;
    reader.start(zeros, sizeof zeros);
    uint32_t v = 0;
    EXPECT_FALSE(reader.orderK(0, v));
    for (int i = 0; i < 24; ++i) {
        reader.bit();
    }
    EXPECT_FALSE(reader.exhausted());
    reader.bit();
    EXPECT_TRUE(reader.exhausted());
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(reader.bit(), 0u);
    }
}

TEST(NcDecoder, decodes_the_two_palette_block_update)
{
    BitWriter block;
    block.text("0 | 1 00010000 | 1 00001000 | 1 01000001 | 0 | 0011 | 1 0 | 0 |"
               " 0 101010100000000000000000 | 1 1 1 | 1 | 0000000 1100100 | 0 | 1");
    BitWriter run;
    run.text("1 01");

    // Through the decoder the codec layer makes: the pixels.
    FrameBuffer frame(20, 10);
    NcDecoder decoder;
    ASSERT_TRUE(decode(decoder, DecoderTests::ncPayload(block, BitWriter(), run), frame,
                       Rect{2, 1, 16, 8}));
    for (int y = 1; y < 9; ++y) {
        for (int x = 2; x < 18; ++x) {
            EXPECT_EQ(frame.at(x, y), x < 4 ? 0x000000u : 0xFFFFFFu) << x << "," << y;
        }
    }
    EXPECT_TRUE(frame.untouchedOutside(Rect{2, 1, 16, 8}));

    // Through a core: the same pixels, and the cache it ends with.
    FrameBuffer again(20, 10);
    OpenNcCore core;
    ASSERT_EQ(decodeCore(core, block, BitWriter(), run, again, Rect{2, 1, 16, 8}), 1);
    EXPECT_EQ(again.pixels, frame.pixels);
    const std::vector<uint32_t> expectedCache = {0xAA0000, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF,
                                                 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000,
                                                 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF,
                                                 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF};
    EXPECT_EQ(std::vector<uint32_t>(core.cache, core.cache + 20), expectedCache);
}

TEST(NcDecoder, refuses_a_stream_whose_first_bit_is_one_and_logs_it)
{
    BitWriter block;
    block.text("1");
    header(block, 8, 8);
    FrameBuffer frame(8, 8);
    OpenNcCore core;
    EXPECT_EQ(decodeCore(core, block, BitWriter(), BitWriter(), frame, Rect{0, 0, 8, 8}), -1);
    EXPECT_TRUE(frame.allUntouched());

    NcDecoder decoder;
    TestSupport::LogCapture log(ZyrUtilities::Log::DEBUG);
    decoder.decode(DecoderTests::updateRecord(DecoderTests::ncPayload(block, BitWriter(), BitWriter()),
                                              Rect{0, 0, 8, 8}, 8),
                   frame.record());
    EXPECT_TRUE(frame.allUntouched());
    EXPECT_TRUE(log.contains("ERROR - NcDecoder::decode: Could not perform NC decoding"));
    EXPECT_EQ(1u, log.lines().size()) << log.text();
}

// The processor probe decides: on a processor with SSE2 (every x86-64 one)
// the SSE2 core is made and says so at DEBUG, and it decodes.
TEST(NcDecoder, says_which_decoder_it_made)
{
    ASSERT_TRUE(Cpuid().isSse2Supported());
    ASSERT_FALSE(Cpuid().isMmxSupported());
    TestSupport::LogCapture log(ZyrUtilities::Log::DEBUG);
    NcDecoder decoder;
    EXPECT_TRUE(log.contains("DEBUG - NcDecoder::NcDecoder: Creating SSE2 NC decoder")) << log.text();
    EXPECT_EQ(1u, log.lines().size()) << log.text();
    BitWriter block;
    header(block, 8, 8);
    flatPaletteBlock(block, 0x123456);
    BitWriter run;
    run.text("1");
    run.orderK(0, 5);
    FrameBuffer frame(8, 8);
    decoder.decode(DecoderTests::updateRecord(DecoderTests::ncPayload(block, BitWriter(), run),
                                              Rect{0, 0, 8, 8}, 8),
                   frame.record());
    EXPECT_EQ(frame.at(7, 7), 0x123456u);
    EXPECT_EQ(1u, log.lines().size()) << log.text();
}

// The MMX kind has no transform code: a transform block reads no bits and
// writes no pixels, while palette blocks decode as in every kind.
TEST(NcDecoder, the_mmx_kind_skips_transform_blocks)
{
    BitWriter block;
    header(block, 16, 8);
    block.bit(1); // a transform block: no select bit, no coefficients follow
    flatPaletteBlock(block, 0x00ABCD);
    BitWriter run;
    run.text("1");
    run.orderK(0, 5);
    FrameBuffer frame(16, 8);
    NcBaseDecoderMmx core;
    EXPECT_EQ(core.qtable(0, 0), nullptr);
    ASSERT_EQ(decodeCore(core, block, BitWriter(), run, frame, Rect{0, 0, 16, 8}), 1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(frame.at(x, y), x < 8 ? FrameBuffer::kUntouched : 0x00ABCDu) << x << "," << y;
        }
    }
}

TEST(NcDecoder, walks_blocks_in_bands_across_band_ends)
{
    // W 20, H 10: each block in turn is the only coded one.
    const Rect expected[] = {{0, 0, 8, 8}, {8, 0, 8, 8}, {16, 0, 4, 8},
                             {0, 8, 8, 2}, {8, 8, 8, 2}, {16, 8, 4, 2}};
    for (uint32_t index = 0; index < 6; ++index) {
        BitWriter block;
        header(block, 20, 10);
        flatPaletteBlock(block, 0x123456);
        BitWriter run;
        run.orderK(0, index); // skip the blocks before
        run.orderK(0, 0);     // one coded block
        run.orderK(0, 100);   // skip the rest
        FrameBuffer frame(20, 10);
        OpenNcCore core;
        ASSERT_EQ(decodeCore(core, block, BitWriter(), run, frame, Rect{0, 0, 20, 10}), 1);
        const Rect& r = expected[index];
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x) {
                EXPECT_EQ(frame.at(x, y), r.contains(x, y) ? 0x123456u : FrameBuffer::kUntouched)
                    << "block " << index << " at " << x << "," << y;
            }
        }
    }
}

TEST(NcDecoder, empty_header_sizes_decode_and_write_nothing)
{
    for (uint32_t w : {0u, 5u}) {
        BitWriter block;
        header(block, w, w == 0 ? 5 : 0);
        FrameBuffer frame(8, 8);
        OpenNcCore core;
        EXPECT_EQ(decodeCore(core, block, BitWriter(), BitWriter(), frame, Rect{0, 0, 8, 8}), 1);
        EXPECT_TRUE(frame.allUntouched());
    }
}

TEST(NcDecoder, transform_block_at_the_right_edge_writes_only_its_columns)
{
    BitWriter block;
    header(block, 3, 8);
    BitWriter coefficients;
    flatTransformBlock(block, coefficients);
    BitWriter run;
    run.text("1"); // first run 0: the block is coded
    run.orderK(0, 5);
    FrameBuffer frame(8, 8);
    OpenNcCore core;
    ASSERT_EQ(decodeCore(core, block, coefficients, run, frame, Rect{0, 0, 8, 8}), 1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(frame.at(x, y), x < 3 ? 0x808080u : FrameBuffer::kUntouched);
        }
    }
}

// The tables are built for 65 at construction and again only when an
// update names another quality: a mark left in a table survives updates of
// the quality it was built for and goes when the quality changes.
TEST(NcDecoder, builds_the_tables_again_only_when_the_quality_changes)
{
    OpenNcCore core;
    EXPECT_EQ(core.quality, 65);
    const int built = core.qtable(0, 0)[5];
    core.qtable(0, 0)[5] = -1;
    auto update = [&](uint32_t q) {
        BitWriter block;
        header(block, 0, 0, q);
        FrameBuffer frame(8, 8);
        ASSERT_EQ(decodeCore(core, block, BitWriter(), BitWriter(), frame, Rect{0, 0, 8, 8}), 1);
    };
    update(65);
    update(65);
    EXPECT_EQ(core.qtable(0, 0)[5], -1);
    update(70);
    EXPECT_EQ(core.quality, 70);
    EXPECT_NE(core.qtable(0, 0)[5], -1);
    core.qtable(0, 0)[5] = -1;
    update(70);
    EXPECT_EQ(core.qtable(0, 0)[5], -1);
    update(65);
    EXPECT_EQ(core.qtable(0, 0)[5], built);
    EXPECT_EQ(core.quality, 65);
}

TEST(NcPalette, two_entry_palette_swap_and_cache_moves)
{
    // k = 2 with the bits 1, 1 swaps the first two cache entries; m = 1 makes
    // the first pixel explicit: predicted 0x000000 = c1 after the swap, so it
    // takes c0 (0xFFFFFF) without reading a bit.
    BitWriter block;
    header(block, 8, 8);
    block.bit(0);
    block.orderK(0, 1);
    block.text("1 0 | 1 1");
    block.orderK(0, 1000);
    BitWriter run;
    run.text("1");
    run.orderK(0, 5);
    FrameBuffer frame(8, 8);
    OpenNcCore core;
    ASSERT_EQ(decodeCore(core, block, BitWriter(), run, frame, Rect{0, 0, 8, 8}), 1);
    EXPECT_EQ(core.cache[0], 0xFFFFFFu);
    EXPECT_EQ(core.cache[1], 0x000000u);
    EXPECT_EQ(frame.at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(frame.at(7, 7), 0xFFFFFFu);
}

TEST(NcPalette, cache_hit_moves_the_entry_to_the_front_and_a_literal_keeps_17_to_19)
{
    // Palette of k = 1 read as a hit with j = 3: cache[3] (0xFFFFFF) to the
    // front, entries 0..2 move up. Then a second block with a literal.
    BitWriter block;
    header(block, 16, 8);
    block.bit(0);
    block.orderK(0, 1);
    block.bit(0);       // k = 1
    block.bit(1);       // cache hit
    block.orderK(1, 3); // j = 3
    block.orderK(0, 1000);
    block.bit(0);
    block.orderK(0, 1);
    block.bit(0);
    block.bit(0);
    block.bits(0x00C0DE, 24);
    block.orderK(0, 1000);
    BitWriter run;
    run.text("1");
    run.orderK(0, 5);
    FrameBuffer frame(16, 8);
    OpenNcCore core;
    ASSERT_EQ(decodeCore(core, block, BitWriter(), run, frame, Rect{0, 0, 16, 8}), 1);
    const unsigned int* cache = core.cache;
    // After the hit: FFFFFF, 000000, FFFFFF, 000000, ... ; after the literal at
    // position 0: C0DE, then entries 0..15 shifted up, old 16 lost, 17..19 kept.
    EXPECT_EQ(cache[0], 0x00C0DEu);
    EXPECT_EQ(cache[1], 0xFFFFFFu);
    EXPECT_EQ(cache[2], 0x000000u);
    EXPECT_EQ(cache[3], 0xFFFFFFu);
    EXPECT_EQ(cache[4], 0x000000u);
    EXPECT_EQ(cache[16], 0xFFFFFFu); // the old entry 15
    EXPECT_EQ(cache[17], 0xFFFFFFu);
    EXPECT_EQ(cache[18], 0x000000u);
    EXPECT_EQ(cache[19], 0xFFFFFFu);
    EXPECT_EQ(frame.at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(frame.at(8, 0), 0x00C0DEu);
}

// Malformed streams fail the update without touching anything outside the
// rectangle, and the next good update decodes.
TEST(NcDecoder, malformed_streams_fail_only_their_update)
{
    struct Case
    {
        const char* name;
        void (*build)(BitWriter& block, BitWriter& coefficients, BitWriter& run);
        Rect rect;
        int result;
    };
    const Case cases[] = {
        {"wider than the rectangle",
         [](BitWriter& b, BitWriter&, BitWriter&) { header(b, 9, 8); },
         {0, 0, 8, 8},
         NcBaseDecoder::TooLarge},
        {"taller than the rectangle",
         [](BitWriter& b, BitWriter&, BitWriter&) { header(b, 8, 9); },
         {0, 0, 8, 8},
         NcBaseDecoder::TooLarge},
        {"coefficient count above 64",
         [](BitWriter& b, BitWriter& c, BitWriter& r) {
             header(b, 8, 8);
             b.text("1 0");
             c.orderK(1, 65);
             r.text("1");
         },
         {0, 0, 8, 8},
         NcBaseDecoder::Malformed},
        {"palette larger than the cache",
         [](BitWriter& b, BitWriter&, BitWriter& r) {
             header(b, 8, 8);
             b.bit(0);
             b.orderK(0, 1);
             b.bits(0x1FFFFF, 21);
             b.bit(0);
             r.text("1");
         },
         {0, 0, 8, 8},
         NcBaseDecoder::Malformed},
        {"cache hit beyond the cache",
         [](BitWriter& b, BitWriter&, BitWriter& r) {
             header(b, 8, 8);
             b.bit(0);
             b.orderK(0, 1);
             b.bit(0);
             b.bit(1);
             b.orderK(1, 20);
             r.text("1");
         },
         {0, 0, 8, 8},
         NcBaseDecoder::Malformed},
        {"run stream missing",
         [](BitWriter& b, BitWriter&, BitWriter&) { header(b, 64, 64); },
         {0, 0, 64, 64},
         NcBaseDecoder::Malformed},
    };
    for (const Case& c : cases) {
        BitWriter block;
        BitWriter coefficients;
        BitWriter run;
        c.build(block, coefficients, run);
        FrameBuffer frame(70, 70);
        OpenNcCore core;
        EXPECT_EQ(decodeCore(core, block, coefficients, run, frame, c.rect), c.result) << c.name;
        EXPECT_TRUE(frame.untouchedOutside(c.rect)) << c.name;

        BitWriter good;
        header(good, 8, 8);
        flatPaletteBlock(good, 0x010203);
        BitWriter goodRun;
        goodRun.text("1");
        goodRun.orderK(0, 5);
        EXPECT_EQ(decodeCore(core, good, BitWriter(), goodRun, frame, Rect{0, 0, 8, 8}), 1)
            << c.name;
        EXPECT_EQ(frame.at(7, 7), 0x010203u) << c.name;
    }
}

TEST(NcDecoder, refuses_payloads_too_short_or_with_negative_lengths)
{
    NcDecoder decoder;
    FrameBuffer frame(8, 8);
    const std::vector<uint8_t> shortPayload(15, 0);
    EXPECT_FALSE(decode(decoder, shortPayload, frame, Rect{0, 0, 8, 8}));
    std::vector<uint8_t> negative(64, 0);
    negative[4] = 0xFF;
    negative[5] = 0xFF;
    negative[6] = 0xFF;
    negative[7] = 0xFF;
    EXPECT_FALSE(decode(decoder, negative, frame, Rect{0, 0, 8, 8}));
    EXPECT_FALSE(decode(decoder, std::vector<uint8_t>(), frame, Rect{0, 0, 8, 8}));
    EXPECT_TRUE(frame.allUntouched());
}

TEST(NcDecoder, every_cut_of_a_valid_payload_stays_inside_the_rectangle)
{
    BitWriter block;
    BitWriter coefficients;
    header(block, 16, 16);
    for (int i = 0; i < 4; ++i) {
        if (i % 2 == 0) {
            flatPaletteBlock(block, 0x102030u * uint32_t(i + 1));
        } else {
            flatTransformBlock(block, coefficients);
        }
    }
    BitWriter run;
    run.text("1");
    run.orderK(0, 3);
    const std::vector<uint8_t> payload = DecoderTests::ncPayload(block, coefficients, run);
    NcDecoder decoder;
    for (size_t cut = 0; cut <= payload.size(); ++cut) {
        FrameBuffer frame(24, 24);
        const std::vector<uint8_t> part(payload.begin(), payload.begin() + long(cut));
        decode(decoder, part, frame, Rect{4, 4, 16, 16});
        EXPECT_TRUE(frame.untouchedOutside(Rect{4, 4, 16, 16})) << cut;
    }
}
