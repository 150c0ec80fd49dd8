// Marker segments, header reading, default thresholds, bit stuffing and
// restart markers of the JPEG-LS library.
#include "JlsTestUtil.h"

#include "JlsHandle.h"
#include "jinfo.h"
#include "jio.h"

#include <gtest/gtest.h>

#include <random>

using namespace JlsTest;

namespace {

// Round trips go through encodeOurs and decodeOurs and compare the result flag, the messages, the
// parsed header or the pixels. Malformed headers are written byte by byte with StreamWriter, and
// other broken streams are made by editing the bytes of an encoded one. The bit-level tests skip
// both and drive the JIO functions on a handle, with BitLoop for writing, where start, put, stop
// and flush follow in that order. The generators set up here have fixed seeds, so a failure
// repeats. The small image made by this helper is 8 x 4 pixels and coded without loss.
std::vector<uint8_t> smallStream(int components = 3, int interleave = 2)
{
    return encodeOurs(makeInfo(8, 4, components, interleave, 0), makeImage(Pattern::Smooth, 8, 4, components));
}

// Inserts segment bytes in front of the first SOS marker.
std::vector<uint8_t> beforeSos(std::vector<uint8_t> stream, const std::vector<uint8_t>& segment)
{
    // The stream passed in must hold an SOS marker, since the insert position is taken from it.
    // The copy taken by value leaves the caller's stream as it was.
    const int sos = findMarker(stream, 0xFFDA);
    stream.insert(stream.begin() + sos, segment.begin(), segment.end());
    return stream;
}

TEST(JlsThresholds, defaults_follow_the_library_rule_including_its_departures_from_the_standard)
{
    struct Row
    {
        uint32_t alphabet, nearLoss;
        int32_t t1, t2, t3;
    };
    // {256, 2} adds 3, 5 and 7 times the near loss to 3, 7 and 21, giving 9, 17 and 35. Nothing is
    // clamped to the alphabet: a near loss of 100 gives 721 for 8 bit samples. Small alphabets
    // divide by 256 / alphabet, with 2, 3 and 4 as the least values: for 128, 3 / 2 is raised to
    // 2, 7 / 2 is 3 and 21 / 2 is 10. From 4096 to 65536 the values no longer grow.
    const Row rows[] = {{256, 0, 3, 7, 21},     {256, 2, 9, 17, 35},   {256, 100, 303, 507, 721},
                        {65536, 0, 18, 67, 276}, {4096, 0, 18, 67, 276}, {16, 0, 2, 3, 4},
                        {16, 3, 11, 18, 25},    {128, 0, 2, 3, 10},    {4, 0, 2, 3, 4}};
    for (const Row& r : rows) {
        int32_t t[3];
        JInfo_SetDefaultThresholds(r.alphabet, r.nearLoss, t);
        EXPECT_EQ(t[0], r.t1) << r.alphabet << "/" << r.nearLoss;
        EXPECT_EQ(t[1], r.t2) << r.alphabet << "/" << r.nearLoss;
        EXPECT_EQ(t[2], r.t3) << r.alphabet << "/" << r.nearLoss;
    }
}

struct BadHeader
{
    const char* name;
    std::vector<uint8_t> stream;
    // A stream can be rejected for a reason other than the one intended; the expected text shows
    // that the right check stopped it.
    const char* message;
};

std::vector<BadHeader> badHeaders()
{
    std::vector<BadHeader> cases;
    {
        StreamWriter w;
        // A frame header with one component is 8 + 3 = 11 bytes long. The fields are precision,
        // height, width, component count, then id, sampling factors and table number, so the
        // closing 1 is the bad value.
        w.marker(0xFFD8).marker(0xFFF7).word(11).byte(8).word(4).word(4).byte(1).byte(1).byte(0x11).byte(1);
        cases.push_back({"tq_one", w.bytes, "error : tq = 1 out of range [0,0]"});
    }
    {
        StreamWriter w;
        // One component needs a length of 6 + 2 = 8. The extra byte is really present, so length
        // and bytes agree and only the component count contradicts them.
        w.soiFrame(4, 4, 1).marker(0xFFDA).word(9).byte(1).byte(1).byte(0).byte(0).byte(1).byte(0).byte(0);
        cases.push_back({"sos_length_9", w.bytes, "ReadScan : inconsistent marker length: expected 9, got 8"});
    }
    {
        StreamWriter w;
        // The 5 covers the length itself, the segment id, the table id and the entry width; 257
        // one-byte entries follow, one more than 8 bit samples can index.
        w.soiFrame(4, 4, 1).marker(0xFFF8).word(5 + 257).byte(2).byte(1).byte(1);
        for (int i = 0; i < 257; ++i)
            w.byte(i & 0xFF);
        w.sos(1, 0, 0);
        cases.push_back({"map_table_257", w.bytes, "error : map table size = 257 (size > 256 , not allowed here)"});
    }
    {
        StreamWriter w;
        w.soiFrame(4, 4, 1).marker(0xFFF8).word(8).byte(2).byte(1).byte(0).byte(0).byte(0).byte(0).sos(1, 0, 0);
        cases.push_back({"map_table_width_0", w.bytes, "ReadExt : map table of entry width 0 and length 8"});
    }
    {
        StreamWriter w;
        w.soiFrame(4, 4, 1).marker(0xFFF8).word(9).byte(2).byte(1).byte(4).word(0).word(0).sos(1, 0, 0);
        cases.push_back({"map_table_width_4", w.bytes, "error : tableEntryWidth = 4 out of range [0,3]"});
    }
    {
        StreamWriter w;
        // A full preset segment is 13 bytes long, with a two-byte RESET at the end; this one
        // carries a single byte there.
        w.soiFrame(4, 4, 1).marker(0xFFF8).word(12).byte(1).word(255).word(3).word(7).word(21).byte(0).sos(1, 0, 0);
        cases.push_back({"preset_length_12", w.bytes, "preset parameters of length 12"});
    }
    {
        StreamWriter w;
        w.soiFrame(4, 4, 1).marker(0xFFDD).word(7).byte(0).byte(0).byte(0).byte(0).byte(1).sos(1, 0, 0);
        cases.push_back({"restart_interval_of_5_bytes", w.bytes, "restart interval segment of length 7"});
    }
    {
        StreamWriter w;
        // The high four bits are the horizontal factor and the low four the vertical one, so 0x01
        // has only the horizontal factor at 0.
        w.marker(0xFFD8).marker(0xFFF7).word(11).byte(8).word(4).word(4).byte(1).byte(1).byte(0x01).byte(0);
        cases.push_back({"sampling_factor_0", w.bytes, "sampX = 0 out of range"});
    }
    {
        StreamWriter w;
        w.soiFrame(4, 4, 5).sos(1, 0, 0);
        cases.push_back({"five_plane_scans", w.bytes, "5 components cannot be coded in scans of 1"});
    }
    {
        StreamWriter w;
        w.byte(1).byte(2).byte(3);
        cases.push_back({"no_soi", w.bytes, "Info_Read : couldn't find jmark SOI!"});
    }
    {
        StreamWriter w;
        w.soiFrame(4, 4, 1).marker(0xFFF8).word(3).byte(3).sos(1, 0, 0);
        cases.push_back({"lse_id_3", w.bytes, "ReadExt : got unsupported LSE option"});
    }
    {
        StreamWriter w;
        w.marker(0xFFD8).marker(0xFFF7).word(11).byte(17).word(4).word(4).byte(1).byte(1).byte(0x11).byte(0);
        cases.push_back({"bpp_17", w.bytes, "error : bpp = 17 out of range [2,16]"});
    }
    {
        StreamWriter w;
        // The length promises nine bytes after itself, but the stream ends after three.
        w.marker(0xFFD8).marker(0xFFF7).word(11).byte(8).word(4);
        cases.push_back({"frame_cut_short", w.bytes, "Info_Read : couldn't read frame!"});
    }
    {
        StreamWriter w;
        // A length counts its own two bytes, so 2 is the smallest possible value, and 1 would
        // leave a body of -1 bytes.
        w.soiFrame(4, 4, 1).marker(0xFFE5).word(1);
        cases.push_back({"segment_length_1", w.bytes, "bad segment length 1"});
    }
    // APP7 and APP8 have their own messages from ReadScan, unlike the APP5 segment above, so both
    // get the two impossible lengths.
    for (unsigned length : {0u, 1u}) {
        StreamWriter w;
        w.soiFrame(4, 4, 1).marker(0xFFE7).word(length).sos(1, 0, 0);
        cases.push_back({length ? "app7_length_1" : "app7_length_0", w.bytes, "ReadScan : APP7 segment of length below 2"});
        StreamWriter x;
        x.soiFrame(4, 4, 1).marker(0xFFE8).word(length).sos(1, 0, 0);
        cases.push_back({length ? "app8_length_1" : "app8_length_0", x.bytes, "ReadScan : APP8 segment of length below 2"});
    }
    {
        StreamWriter w;
        w.soiFrame(4, 4, 3).sos(2, 0, 1);
        cases.push_back({"scan_of_two_in_three", w.bytes, "3 components cannot be coded in scans of 2"});
    }
    {
        StreamWriter w;
        w.soiFrame(0, 4, 1).sos(1, 0, 1);
        cases.push_back({"width_0", w.bytes, "error : sampling larger than image!"});
    }
    return cases;
}

TEST(JlsHeaders, malformed_headers_fail_with_their_message)
{
    for (const BadHeader& c : badHeaders()) {
        const Decoded d = decodeOurs(c.stream);
        EXPECT_FALSE(d.ok) << c.name;
        EXPECT_TRUE(d.messages.contains(c.message)) << c.name << ": " << d.messages.all();
        EXPECT_TRUE(d.messages.contains("StartDecode : Info_Read failed!")) << c.name;
    }
}

TEST(JlsHeaders, bytes_before_soi_and_segments_before_the_frame_are_skipped)
{
    const std::vector<uint8_t> image = makeImage(Pattern::Smooth, 8, 4, 3);
    std::vector<uint8_t> stream = encodeOurs(makeInfo(8, 4, 3, 2, 0), image);
    // Junk, then SOI, a restart interval and a preset segment before SOF55.
    StreamWriter pre;
    // 0xFF followed by 0x00 is no marker, so the search for SOI has to go on past it.
    pre.byte(0x12).byte(0xFF).byte(0x00).marker(0xFFD8).marker(0xFFDD).word(4).word(1);
    pre.marker(0xFFF8).word(13).byte(1).word(255).word(1).word(1).word(1).word(1);
    stream.erase(stream.begin(), stream.begin() + 2);
    stream.insert(stream.begin(), pre.bytes.begin(), pre.bytes.end());
    const Decoded d = decodeOurs(stream);
    ASSERT_TRUE(d.ok) << d.messages.all();
    EXPECT_EQ(d.info.restart, 0u);
    // 21 is the default for 8 bit samples; the preset segment ahead of the frame asked for 1.
    EXPECT_EQ(d.info.scans[0].thresholds[2], 21);
    EXPECT_EQ(d.pixels, image);
}

// Segments in front of the scan header: foreign ones are skipped, ours read.
// A restart interval segment without interval bytes gives the interval 0: no
// restart markers.
TEST(JlsHeaders, foreign_segments_are_skipped_and_ours_are_read)
{
    struct Row
    {
        const char* name;
        std::vector<uint8_t> segment;
        uint32_t colorSpace;
        uint32_t restart = 0;
    };
    // The two APP7 rows differ by one trailing byte: with length 7 the value 3 is taken as the
    // colour space, with length 8 the segment counts as foreign. In the last row restart is 1
    // because the segment was seen, though its interval stays 0.
    const Row rows[] = {
        {"app8_other_tag", StreamWriter().marker(0xFFE8).word(7).raw({'x', 'f', 'r', 'm', 1}).bytes, 0},
        {"app7_length_8", StreamWriter().marker(0xFFE7).word(8).raw({'r', 'l', 'o', 'c', 3, 0}).bytes, 0},
        {"app7_rgb", StreamWriter().marker(0xFFE7).word(7).raw({'r', 'l', 'o', 'c', 3}).bytes, 3},
        {"app0", StreamWriter().marker(0xFFE0).word(6).raw({1, 2, 3, 4}).bytes, 0},
        {"restart_interval_of_no_bytes", StreamWriter().marker(0xFFDD).word(2).bytes, 0, 1},
    };
    const std::vector<uint8_t> image = makeImage(Pattern::Smooth, 8, 4, 3);
    const std::vector<uint8_t> stream = encodeOurs(makeInfo(8, 4, 3, 2, 0), image);
    for (const Row& r : rows) {
        const Decoded d = decodeOurs(beforeSos(stream, r.segment));
        ASSERT_TRUE(d.ok) << r.name << d.messages.all();
        EXPECT_EQ(d.info.scans[0].colorXForm, 0u) << r.name;
        EXPECT_EQ(d.info.scans[0].colorSpace, r.colorSpace) << r.name;
        EXPECT_EQ(d.info.restart, r.restart) << r.name;
        EXPECT_EQ(d.info.restartInterval, 0u) << r.name;
        EXPECT_EQ(d.pixels, image) << r.name;
    }
}

TEST(JlsHeaders, fill_byte_before_eoi_hides_the_marker_but_the_image_decodes)
{
    std::vector<uint8_t> stream = smallStream();
    stream.insert(stream.end() - 2, 0xFF);
    const Decoded d = decodeOurs(stream);
    EXPECT_TRUE(d.ok);
    EXPECT_TRUE(d.messages.contains("seekJMark : hit EOF!"));
    EXPECT_TRUE(d.messages.contains("non-fatal : didn't find EOI at end of image!"));
}

TEST(JlsHeaders, missing_eoi_is_not_a_failure)
{
    std::vector<uint8_t> stream = smallStream();
    stream.resize(stream.size() - 2);
    const Decoded d = decodeOurs(stream);
    EXPECT_TRUE(d.ok);
    EXPECT_TRUE(d.messages.contains("non-fatal : didn't find EOI at end of image!"));
}

// The bit writer and reader over the handle's buffers.
struct BitLoop
{
    MemoryWriter out;
    std::vector<uint8_t> bytes;
    JlsHandle* h = JPEGLS_Create();
    ~BitLoop() { JPEGLS_Destroy(h); }

    void startWrite()
    {
        h->reading = 0;
        h->writeCB = &MemoryWriter::write;
        // The handle keeps a pointer to out, so the object has to stay where it is until
        // finishWrite() is done.
        h->writeUser = &out;
        JIO_Init(h);
        JIO_BitIOStart(h);
    }
    void finishWrite()
    {
        // Stopping ends the bit output, the flush then hands what is still buffered to the write
        // callback, and only after that is out.bytes complete enough to copy.
        JIO_BitIOStop(h);
        JIO_Flush(h);
        bytes = out.bytes;
    }
};

TEST(JlsBitIo, ff_byte_is_followed_by_a_stuffed_zero_bit)
{
    BitLoop loop;
    loop.startWrite();
    JIO_PutBits(loop.h, 0xFF, 8);
    JIO_PutBits(loop.h, 0x7F, 7);
    loop.finishWrite();
    // Eight ones make FF, then a 0 bit is stuffed and the seven ones fill the byte: 01111111 is
    // 7F. Unstuffed, the same bits would be FF FE.
    EXPECT_EQ(loop.bytes, (std::vector<uint8_t>{0xFF, 0x7F}));
}

TEST(JlsBitIo, last_ff_byte_of_a_stream_gets_its_stuffed_byte)
{
    BitLoop loop;
    loop.startWrite();
    JIO_PutBits(loop.h, 0xFF, 8);
    loop.finishWrite();
    // Without the 00 the data would end in FF, and that byte could join with the marker after it.
    EXPECT_EQ(loop.bytes, (std::vector<uint8_t>{0xFF, 0x00}));
}

TEST(JlsBitIo, random_codes_read_back_across_blocks_and_stuffing)
{
    std::mt19937 rng(5);
    std::vector<std::pair<uint32_t, int>> codes;
    BitLoop loop;
    loop.startWrite();
    for (int i = 0; i < 40000; ++i) {
        const int n = 1 + int(rng() % 24);
        // Mostly ones, so that 0xFF bytes (and stuffing) are frequent.
        const uint32_t v = (rng() % 4 ? 0xFFFFFFu : rng()) & ((1u << n) - 1);
        // The length is stored with the value, because the bit stream holds no lengths and the
        // reader has to ask for the same ones in the same order.
        codes.emplace_back(v, n);
        JIO_PutBits(loop.h, v, n);
    }
    loop.finishWrite();
    // The data has to be longer than one block, or the step from block to block would not be
    // tested. At 12.5 bits on average, 40000 codes come to about 62500 bytes.
    ASSERT_GT(loop.bytes.size(), size_t(JLS_IO_BLOCK));
    MemoryReader reader{&loop.bytes};
    JlsHandle* h = JPEGLS_Create();
    h->reading = 1;
    h->readCB = &MemoryReader::read;
    h->readUser = &reader;
    JIO_Init(h);
    JIO_BitIOStart(h);
    for (size_t i = 0; i < codes.size(); ++i)
        ASSERT_EQ(JIO_GetBits(h, codes[i].second), codes[i].first) << "code " << i;
    EXPECT_GE(h->bitCount, 0);
    JPEGLS_Destroy(h);
}

TEST(JlsRestart, markers_follow_line_zero_and_every_interval_including_the_last_line)
{
    struct Row
    {
        int interval, lines;
        std::vector<int> markers;
    };
    const Row rows[] = {{1, 4, {0, 1, 2, 3}}, {2, 5, {0, 1, 2}}, {3, 3, {0}}, {8, 20, {0, 1, 2}}};
    for (const Row& r : rows) {
        JlsInfo info = makeInfo(16, r.lines, 1, 1, 0);
        info.restart = 1;
        info.restartInterval = uint32_t(r.interval);
        const std::vector<uint8_t> image = makeImage(Pattern::Text, 16, r.lines, 1);
        const std::vector<uint8_t> stream = encodeOurs(info, image);
        std::vector<int> found;
        // A plain search is enough: bit stuffing keeps the byte after FF below 0x80 in coded data,
        // so a pair from FF D0 to FF D7 there is a marker.
        for (size_t i = 0; i + 1 < stream.size(); ++i)
            if (stream[i] == 0xFF && stream[i + 1] >= 0xD0 && stream[i + 1] <= 0xD7)
                found.push_back(stream[i + 1] - 0xD0);
        EXPECT_EQ(found, r.markers) << "interval " << r.interval;
        const Decoded d = decodeOurs(stream);
        ASSERT_TRUE(d.ok) << d.messages.all();
        EXPECT_EQ(d.pixels, image);
    }
}

TEST(JlsRestart, wrong_or_missing_marker_fails_the_line)
{
    JlsInfo info = makeInfo(16, 4, 1, 1, 0);
    info.restart = 1;
    info.restartInterval = 1;
    const std::vector<uint8_t> stream = encodeOurs(info, makeImage(Pattern::Text, 16, 4, 1));
    std::vector<uint8_t> wrong = stream;
    const int rst1 = findMarker(wrong, 0xFFD1);
    ASSERT_GT(rst1, 0);
    wrong[size_t(rst1) + 1] = 0xD2;
    Decoded d = decodeOurs(wrong);
    EXPECT_FALSE(d.ok);
    EXPECT_TRUE(d.messages.contains("error : got restart marker # 2, expected 1")) << d.messages.all();

    std::vector<uint8_t> missing = stream;
    missing[size_t(rst1) + 1] = 0xE0;  // an APP0 marker in its place
    d = decodeOurs(missing);
    EXPECT_FALSE(d.ok);
    EXPECT_TRUE(d.messages.contains("error : expected restart marker, got 0xFFE0")) << d.messages.all();
}

TEST(JlsPreset, preset_parameters_round_trip_including_reset_zero_and_partial_thresholds)
{
    struct Row
    {
        int32_t t1, t2, t3;
        uint32_t reset;
    };
    // -1 leaves a threshold to its default. The second row spells out the default thresholds of 8
    // bit samples, so only its reset of 0 is special, and the third row changes just the reset.
    const Row rows[] = {{5, 9, 30, 64}, {3, 7, 21, 0}, {-1, -1, -1, 16}, {4, -1, -1, 64}, {-1, 12, -1, 255}};
    const std::vector<uint8_t> image = makeImage(Pattern::Smooth, 40, 20, 3);
    for (const Row& r : rows) {
        JlsInfo info = makeInfo(40, 20, 3, 2, 0);
        info.scans[0].thresholds[0] = r.t1;
        info.scans[0].thresholds[1] = r.t2;
        info.scans[0].thresholds[2] = r.t3;
        info.scans[0].reset = r.reset;
        const std::vector<uint8_t> stream = encodeOurs(info, image);
        ASSERT_GE(findMarker(stream, 0xFFF8), 0);
        const Decoded d = decodeOurs(stream);
        ASSERT_TRUE(d.ok) << r.t1 << "," << r.t2 << "," << r.t3 << " reset " << r.reset << d.messages.all();
        EXPECT_EQ(d.info.scans[0].reset, r.reset);
        EXPECT_EQ(d.pixels, image) << r.t1 << "," << r.t2 << "," << r.t3 << " reset " << r.reset;
    }
}

// A preset RESET is used as sent, also the longest interval with the widest
// samples (context sums then come close to 32 bits).
TEST(JlsPreset, longest_reset_interval_with_sixteen_bit_samples_round_trips)
{
    const int w = 97, h = 41;
    std::vector<uint8_t> image(size_t(w) * h * 2);
    std::mt19937 rng(5);
    for (uint8_t& b : image)
        b = uint8_t(rng());
    JlsInfo info = makeInfo(w, h, 1, 1, 0, 1 << 16);
    // The image has 97 * 41 = 3977 samples, so no context can reach a count of 65535 and none is
    // halved before the end.
    info.scans[0].reset = 65535;
    const std::vector<uint8_t> stream = encodeOurs(info, image);
    ASSERT_GE(findMarker(stream, 0xFFF8), 0);
    const Decoded d = decodeOurs(stream);
    ASSERT_TRUE(d.ok) << d.messages.all();
    EXPECT_EQ(d.info.scans[0].reset, 65535u);
    EXPECT_EQ(d.pixels, image);
}

// A preset MAXVAL below 2^P - 1 only changes the default thresholds: coding
// still uses the whole alphabet, so samples above that MAXVAL survive.
TEST(JlsPreset, preset_maxval_changes_only_the_thresholds)
{
    const std::vector<uint8_t> image = makeImage(Pattern::Noisy, 30, 10, 1);
    JlsInfo info = makeInfo(30, 10, 1, 1, 0);
    // An alphabet of 101 means MAXVAL 100. The divisor is 256 / 101 = 2, so 3 / 2 is raised to 2,
    // 7 / 2 is 3 and 21 / 2 is 10.
    info.scans[0].presetAlphabet = 101;
    const std::vector<uint8_t> stream = encodeOurs(info, image);
    const Decoded d = decodeOurs(stream);
    ASSERT_TRUE(d.ok) << d.messages.all();
    EXPECT_EQ(d.info.scans[0].presetAlphabet, 101u);
    EXPECT_EQ(d.info.scans[0].thresholds[0], 2);
    EXPECT_EQ(d.info.scans[0].thresholds[1], 3);
    EXPECT_EQ(d.info.scans[0].thresholds[2], 10);
    EXPECT_EQ(d.pixels, image);
}

TEST(JlsAlphabets, lossless_round_trip_for_every_power_of_two_alphabet)
{
    for (int bits = 2; bits <= 16; ++bits) {
        const uint32_t alphabet = 1u << bits;
        const int w = 23, hgt = 9, nc = bits > 8 ? 1 : 3;
        JlsInfo info = makeInfo(w, hgt, nc, bits > 8 ? 1 : 2, 0, int(alphabet));
        std::vector<uint8_t> image = makeImage(Pattern::Smooth, w, hgt, nc * (bits > 8 ? 2 : 1), uint32_t(bits));
        if (bits > 8) {
            auto* s = reinterpret_cast<uint16_t*>(image.data());
            // The multiplication wraps in 32 bits and scatters the samples over the range; the
            // mask keeps them below the alphabet, as larger ones would come back changed and fail
            // the comparison.
            for (size_t i = 0; i < image.size() / 2; ++i)
                s[i] = uint16_t((s[i] * 2654435761u >> 7) & (alphabet - 1));
        } else {
            for (uint8_t& b : image)
                b = uint8_t(b & (alphabet - 1));
        }
        const std::vector<uint8_t> stream = encodeOurs(info, image);
        ASSERT_FALSE(stream.empty()) << bits;
        const Decoded d = decodeOurs(stream);
        ASSERT_TRUE(d.ok) << bits << ": " << d.messages.all();
        EXPECT_EQ(d.info.alphabet, alphabet);
        EXPECT_EQ(d.pixels, image) << bits << " bits";
    }
}

// With NEAR at MAXVAL every gradient quantises to 0: the whole image is coded
// in run mode and decodes to one value per line start.
TEST(JlsAlphabets, near_equal_to_maxval_codes_only_runs)
{
    const std::vector<uint8_t> image = makeImage(Pattern::Noisy, 64, 16, 1);
    const std::vector<uint8_t> stream = encodeOurs(makeInfo(64, 16, 1, 1, 255), image);
    ASSERT_FALSE(stream.empty());
    // The image has 64 * 16 = 1024 samples, so fewer than 80 bytes, headers included, leaves less
    // than a bit for each.
    EXPECT_LT(stream.size(), 80u);
    const Decoded d = decodeOurs(stream);
    ASSERT_TRUE(d.ok) << d.messages.all();
    for (int y = 0; y < 16; ++y)
        for (int x = 1; x < 64; ++x)
            ASSERT_EQ(d.pixels[size_t(y * 64 + x)], d.pixels[size_t(y * 64)]) << x << "," << y;
}

TEST(JlsAlphabets, samples_above_maxval_are_reduced_to_the_alphabet)
{
    for (int interleave : {0, 2}) {
        JlsInfo info = makeInfo(9, 3, 3, interleave, 0, 16);
        std::vector<uint8_t> image = makeImage(Pattern::Noisy, 9, 3, 3);
        // The unmasked image is encoded; the mask is applied afterwards to get the expected
        // values, such as 0x5A turning into 0x0A.
        const std::vector<uint8_t> stream = encodeOurs(info, image);
        const Decoded d = decodeOurs(stream);
        ASSERT_TRUE(d.ok) << d.messages.all();
        for (uint8_t& b : image)
            b &= 15;
        EXPECT_EQ(d.pixels, image);
    }
}

TEST(JlsAlphabets, near_lossless_sixteen_bit_encoding_is_refused)
{
    JlsInfo info = makeInfo(8, 2, 1, 1, 2, 4096);
    Messages m;
    const std::vector<uint8_t> stream = encodeOurs(info, std::vector<uint8_t>(32, 0), &m);
    EXPECT_TRUE(stream.empty());
    EXPECT_TRUE(m.contains("error : no lossy 16bit encoding in this implementation!"));
    EXPECT_TRUE(m.contains("jlsEncodeLine : Lossy Encode failed!"));
}

} // namespace
