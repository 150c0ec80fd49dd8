// The decode driver of the JPEG-LS library: calling order, line delivery,
// mapping tables, plane buffers, failures and recovery, untrusted input.
#include "JlsTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>

using namespace JlsTest;

namespace {

struct Handle
{
    JlsHandle* h = JPEGLS_Create();
    Messages messages;
    Handle() { JPEGLS_SetMessageCallback(h, &Messages::collect, &messages); }
    ~Handle() { JPEGLS_Destroy(h); }
    bool start(const std::vector<uint8_t>& stream, MemoryReader& reader)
    {
        reader.data = &stream;
        reader.pos = 0;
        return JPEGLS_StartDecode(h, &MemoryReader::read, &reader) != 0;
    }
};

std::vector<uint8_t> corruptScan(std::vector<uint8_t> stream)
{
    // Ones in the scan data make unary codes run past their limit.
    const size_t sos = size_t(findMarker(stream, 0xFFDA));
    const size_t from = sos + 2 + ((stream[sos + 2] << 8) | stream[sos + 3]);
    for (size_t i = from; i + 2 < stream.size(); ++i)
        stream[i] = 0x00;
    return stream;
}

TEST(JlsDriver, get_info_before_any_image_answers_zero_and_leaves_the_record)
{
    Handle h;
    JlsInfo info;
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(JPEGLS_GetInfo(h.h, &info), 0);
    EXPECT_EQ(info.width, 0x5A5A5A5Au);
}

// Once a header was read, the handle answers with a description from then on,
// also after a later stream whose headers could not be read.
TEST(JlsDriver, get_info_keeps_answering_after_a_failed_header_read)
{
    const std::vector<uint8_t> good = encodeOurs(makeInfo(8, 4, 1, 1, 0), makeImage(Pattern::Smooth, 8, 4, 1));
    Handle h;
    MemoryReader reader{nullptr};
    ASSERT_TRUE(h.start(good, reader));
    std::vector<uint8_t> out(32);
    ASSERT_TRUE(JPEGLS_Decode(h.h, out.data(), 8));
    const std::vector<uint8_t> noFrame = {0xFF, 0xD8, 0xFF, 0xD9};
    EXPECT_FALSE(h.start(noFrame, reader));
    EXPECT_TRUE(h.messages.contains("StartDecode : Info_Read failed!"));
    JlsInfo info;
    EXPECT_EQ(JPEGLS_GetInfo(h.h, &info), 1);
}

TEST(JlsDriver, failed_image_blocks_the_handle_until_aborted)
{
    const std::vector<uint8_t> image = makeImage(Pattern::Text, 64, 16, 3);
    const std::vector<uint8_t> good = encodeOurs(makeInfo(64, 16, 3, 2, 0), image);
    const std::vector<uint8_t> bad = corruptScan(good);
    Handle h;
    MemoryReader reader{nullptr};
    std::vector<uint8_t> out(image.size());
    ASSERT_TRUE(h.start(bad, reader));
    EXPECT_EQ(JPEGLS_Decode(h.h, out.data(), 64 * 3), 0);
    EXPECT_TRUE(h.messages.contains("DecodeFromCB : Encode Line"));
    EXPECT_FALSE(h.start(good, reader));
    EXPECT_TRUE(h.messages.contains("error : still (de)coding a previous session!"));
    JPEGLS_Abort(h.h);
    ASSERT_TRUE(h.start(good, reader));
    ASSERT_TRUE(JPEGLS_Decode(h.h, out.data(), 64 * 3));
    EXPECT_EQ(out, image);
    // The handle serves the next image too.
    ASSERT_TRUE(h.start(good, reader));
    ASSERT_TRUE(JPEGLS_Decode(h.h, out.data(), 64 * 3));
}

TEST(JlsDriver, line_calls_deliver_the_same_lines_as_whole_image_decoding)
{
    for (int ilv = 0; ilv <= 2; ++ilv) {
        const std::vector<uint8_t> image = makeImage(Pattern::Smooth, 33, 7, 3);
        const std::vector<uint8_t> stream = encodeOurs(makeInfo(33, 7, 3, ilv, 0), image);
        Handle h;
        MemoryReader reader{nullptr};
        ASSERT_TRUE(h.start(stream, reader));
        EXPECT_EQ(JPEGLS_NeedPlaneBufs(h.h), ilv == 0 ? 1 : 0);
        for (int y = 0; y < 7; ++y) {
            const unsigned char* line = nullptr;
            ASSERT_TRUE(JPEGLS_DecodeLine8b(h.h, &line)) << ilv;
            EXPECT_EQ(0, std::memcmp(line, image.data() + y * 99, 99)) << "interleave " << ilv << " line " << y;
        }
        // The handle is idle again and takes the next image.
        ASSERT_TRUE(h.start(stream, reader));
    }
}

// A line asked for past the last one is refused with a message: through plane
// buffers it would be read from beyond the image, on the line path from a
// scan that is closed.
TEST(JlsDriver, a_line_past_the_last_is_refused)
{
    for (int ilv = 0; ilv <= 2; ++ilv) {
        const std::vector<uint8_t> stream =
            encodeOurs(makeInfo(9, 3, 3, ilv, 0), makeImage(Pattern::Text, 9, 3, 3));
        Handle h;
        MemoryReader reader{nullptr};
        ASSERT_TRUE(h.start(stream, reader));
        const unsigned char* line = nullptr;
        for (int y = 0; y < 3; ++y)
            ASSERT_TRUE(JPEGLS_DecodeLine8b(h.h, &line)) << ilv;
        line = nullptr;
        EXPECT_EQ(JPEGLS_DecodeLine8b(h.h, &line), 0) << ilv;
        EXPECT_EQ(line, nullptr) << ilv;
        EXPECT_TRUE(h.messages.contains(ilv == 0 ? "error : no line left to deliver\n"
                                                 : "error : no image is being decoded\n"))
            << ilv << ": " << h.messages.all();
    }
}

// The plane walk steers every scan by the first one's interleave and
// component count: a later scan coded otherwise would place its samples
// outside the planes, and is refused.
TEST(JlsDriver, a_later_scan_coded_unlike_the_first_is_refused)
{
    std::vector<uint8_t> stream = encodeOurs(makeInfo(8, 4, 3, 0, 0), makeImage(Pattern::Text, 8, 4, 3));
    const int first = findMarker(stream, 0xFFDA);
    const int second = findMarker(stream, 0xFFDA, size_t(first) + 2);
    ASSERT_GT(second, first);
    ASSERT_EQ(stream[size_t(second) + 8], 0); // ILV of a plane scan
    stream[size_t(second) + 8] = 1;
    Handle h;
    MemoryReader reader{nullptr};
    EXPECT_FALSE(h.start(stream, reader));
    EXPECT_TRUE(h.messages.contains("error : scan 1 is coded unlike the first scan\n")) << h.messages.all();
}

TEST(JlsDriver, single_component_plane_scan_is_decoded_as_a_line_scan)
{
    const std::vector<uint8_t> stream = charlsEncode(makeImage(Pattern::Text, 20, 5, 1), 20, 5, 1, 0, 0);
    Handle h;
    MemoryReader reader{nullptr};
    ASSERT_TRUE(h.start(stream, reader));
    JlsInfo info;
    ASSERT_TRUE(JPEGLS_GetInfo(h.h, &info));
    EXPECT_EQ(info.scans[0].interleave, 1u);
    EXPECT_EQ(JPEGLS_NeedPlaneBufs(h.h), 0);
}

TEST(JlsDriver, decode_to_callback_reports_a_refused_line)
{
    const std::vector<uint8_t> stream = encodeOurs(makeInfo(8, 4, 1, 1, 0), makeImage(Pattern::Smooth, 8, 4, 1));
    Handle h;
    MemoryReader reader{nullptr};
    ASSERT_TRUE(h.start(stream, reader));
    auto refuseSecond = [](void* user, const unsigned char*, unsigned bytes) -> int {
        int* seen = static_cast<int*>(user);
        EXPECT_EQ(bytes, 8u);
        return ++*seen < 2;
    };
    int seen = 0;
    EXPECT_EQ(JPEGLS_DecodeToCB(h.h, refuseSecond, &seen), 0);
    EXPECT_TRUE(h.messages.contains("DecodeFromCB : write line 1 failed"));
}

TEST(JlsDriver, mapping_tables_expand_lines_by_their_entry_width)
{
    const std::vector<uint8_t> image = {0, 1, 2, 3, 3, 2, 1, 0};
    for (uint32_t width : {1u, 2u, 3u}) {
        JlsInfo info = makeInfo(4, 2, 1, 1, 0);
        info.scans[0].hasTable = 1;
        info.scans[0].tableEntryWidth = width;
        info.scans[0].tableSize = 4;
        const uint32_t entries[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
        for (int i = 0; i < 4; ++i)
            info.scans[0].table[i] = entries[i] & ((1u << (8 * width)) - 1);
        const std::vector<uint8_t> stream = encodeOurs(info, image);
        Handle h;
        MemoryReader reader{nullptr};
        ASSERT_TRUE(h.start(stream, reader));
        std::vector<uint8_t> out(8 * width, 0xEE);
        const int ok = JPEGLS_Decode(h.h, out.data(), int(4 * width));
        if (width == 2) {
            EXPECT_EQ(ok, 0);
            EXPECT_TRUE(h.messages.contains("error : Table entry width different from 1 or 3 are not supported!"));
            continue;
        }
        ASSERT_TRUE(ok);
        for (size_t i = 0; i < image.size(); ++i) {
            const uint32_t e = entries[image[i]];
            if (width == 1) {
                EXPECT_EQ(out[i], e & 0xFF);
            } else {
                EXPECT_EQ(out[3 * i], (e >> 16) & 0xFF);
                EXPECT_EQ(out[3 * i + 1], (e >> 8) & 0xFF);
                EXPECT_EQ(out[3 * i + 2], e & 0xFF);
            }
        }
    }
}

TEST(JlsDriver, sixteen_bit_plane_interleave_is_refused_at_start)
{
    StreamWriter w;
    w.soiFrame(4, 4, 3, 16).sos(1, 0, 0).raw({0, 0, 0, 0}).marker(0xFFD9);
    const Decoded d = decodeOurs(w.bytes);
    EXPECT_FALSE(d.ok);
    EXPECT_TRUE(d.messages.contains("error : Plane-Buffered 16 bit not supported!"));
    EXPECT_TRUE(d.messages.contains("StartDecode : Decode To PlaneBufs failed!"));

    // The image stays open with its (empty) whole-image buffer: line calls
    // deliver its lines, as for any image decoded through plane buffers.
    Handle h;
    MemoryReader reader{nullptr};
    ASSERT_FALSE(h.start(w.bytes, reader));
    const uint16_t* line = nullptr;
    for (int y = 0; y < 4; ++y) {
        ASSERT_EQ(JPEGLS_DecodeLine16b(h.h, &line), 1) << y;
        EXPECT_EQ(std::vector<uint16_t>(line, line + 12), std::vector<uint16_t>(12, 0)) << y;
    }
    EXPECT_EQ(JPEGLS_DecodeLine16b(h.h, &line), 0);
}

TEST(JlsDriver, descriptions_answer_their_tables_and_refuse_values_past_the_end)
{
    EXPECT_STREQ(JPEGLS_GetInterleaveDescription(2), "pixel");
    EXPECT_STREQ(JPEGLS_GetInterleaveDescription(3), "error! parameter out of bounds!");
    EXPECT_STREQ(JPEGLS_GetColorXFormDescription(3), "J2K lossless YCbCr");
    EXPECT_STREQ(JPEGLS_GetColorXFormDescription(6), "error! parameter out of bounds!");
    EXPECT_STREQ(JPEGLS_GetColorSpaceDescription(9), "CMYK");
    EXPECT_STREQ(JPEGLS_GetColorSpaceDescription(10), "error! parameter out of bounds!");
    EXPECT_EQ(JPEGLS_Predictor(10, 20, 25), 10);
    EXPECT_EQ(JPEGLS_Predictor(10, 20, 5), 20);
    EXPECT_EQ(JPEGLS_Predictor(10, 20, 15), 15);
}

TEST(JlsDriver, is_stream_jls_reads_headers_only)
{
    const std::vector<uint8_t> stream = encodeOurs(makeInfo(8, 4, 1, 1, 0), makeImage(Pattern::Smooth, 8, 4, 1));
    MemoryReader reader{&stream};
    EXPECT_EQ(JPEGLS_IsStreamJLS(&MemoryReader::read, &reader), 1);
    const std::vector<uint8_t> junk(100, 0x42);
    MemoryReader junkReader{&junk};
    EXPECT_EQ(JPEGLS_IsStreamJLS(&MemoryReader::read, &junkReader), 0);
}

TEST(JlsDriver, size_limit_refuses_large_frames_before_allocating)
{
    const std::vector<uint8_t> stream = encodeOurs(makeInfo(64, 64, 3, 0, 0), makeImage(Pattern::Flat, 64, 64, 3));
    Handle h;
    JPEGLS_SetMaxImageBytes(h.h, 64 * 64 * 3 - 1);
    MemoryReader reader{nullptr};
    EXPECT_FALSE(h.start(stream, reader));
    EXPECT_TRUE(h.messages.contains("exceeds the limit"));
    JPEGLS_SetMaxImageBytes(h.h, 64 * 64 * 3);
    EXPECT_TRUE(h.start(stream, reader));
}

// Scan data from a text of '0' and '1' (spaces ignored), padded with 0 bits to
// a byte, with the stuffed 0 bit after every 0xFF byte.
std::vector<uint8_t> scanBits(const std::string& text)
{
    std::vector<uint8_t> out;
    unsigned current = 0;
    int filled = 0, room = 8;
    auto put = [&](int bit) {
        current = (current << 1) | unsigned(bit);
        if (++filled == room) {
            out.push_back(uint8_t(current));
            room = current == 0xFF ? 7 : 8;
            current = 0;
            filled = 0;
        }
    };
    for (char c : text)
        if (c == '0' || c == '1')
            put(c - '0');
    while (filled != 0)
        put(0);
    if (!out.empty() && out.back() == 0xFF)
        out.push_back(0x00);  // a data byte 0xFF is always followed by its stuffed byte
    return out;
}

// An 8-bit single-component image of width x 1, NEAR nearLoss, whose scan is
// `bits`.
std::vector<uint8_t> oneLine(int width, const std::string& bits, int nearLoss = 0)
{
    StreamWriter w;
    w.soiFrame(width, 1, 1).sos(1, nearLoss, 1).raw(scanBits(bits)).marker(0xFFD9);
    return w.bytes;
}

std::string zeros(int n)
{
    return std::string(size_t(n), '0');
}

// A 1 x 1 image: a run of length 0 (the bit 0), then its interruption sample
// (RItype 1, k 2, limit 22), coded as an escape: `zeros` 0 bits, a 1 and the
// 8 bits of 7, the mapped value 8 minus 1; the error -5 gives 251. Every prefix
// of 22 zeros or more is an escape, however long: the code decodes the same.
TEST(JlsScanCodes, every_prefix_at_or_past_the_limit_is_an_escape)
{
    for (int zeros : {22, 23, 30, 31, 32, 33, 63, 64, 100, 1000}) {
        const Decoded d = decodeOurs(oneLine(1, "0 " + std::string(size_t(zeros), '0') + " 1 00000111"));
        ASSERT_TRUE(d.ok) << zeros << " zeros: " << d.messages.all();
        EXPECT_EQ(d.pixels, std::vector<uint8_t>{251}) << zeros << " zeros";
    }
}

// The same sample, then a regular-mode one (Ra 251, context from Rc - Ra,
// k 2, limit 23) escaped with the 8 bits of 255: the mapped value 256, the
// alphabet, is taken as it comes (error 128, sample 123 modulo 256).
TEST(JlsScanCodes, lossless_mapped_value_of_the_alphabet_decodes_modulo_the_alphabet)
{
    const Decoded d = decodeOurs(oneLine(2, "0 " + std::string(22, '0') + " 1 00000111 " + std::string(23, '0') +
                                                " 1 11111111"));
    ASSERT_TRUE(d.ok) << d.messages.all();
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{251, 123}));
}

// A prefix that runs into the end of the scan data fails the line; it never
// reads on or waits.
TEST(JlsScanCodes, prefix_cut_by_the_end_of_the_data_fails_the_line)
{
    for (int zeros : {10, 40, 5000}) {
        const Decoded d = decodeOurs(oneLine(1, "0 " + std::string(size_t(zeros), '0')));
        EXPECT_FALSE(d.ok) << zeros;
        EXPECT_TRUE(d.messages.contains("error : scan data ended early")) << zeros << ": " << d.messages.all();
    }
}

// Near-lossless codes whose values T.87 does not allow fail the line. NEAR 3
// on 8 bits: steps of 7, RANGE 38, quantised errors -19 to 18, values -3 to
// 258 before clamping. The first sample is a run of 0 (the bit 0) and its
// interruption sample (RItype 1, k 1): a mapped value m, odd, is the error
// (m + 1) / 2, even -(m + 2) / 2. The second sample (Ra 126, Rb = Rc = 0) is
// in regular mode with a negative context (k 1): m odd is the error
// -(m + 1) / 2, reconstructed as 126 + 7 (m + 1) / 2 and brought back by 266
// when above 258.
struct NearLosslessCode
{
    const char* name;
    int width;
    std::string bits;
    std::vector<uint8_t> pixels;  // empty: the line fails
};

void PrintTo(const NearLosslessCode& c, std::ostream* os)
{
    *os << c.name;
}

class JlsNearLosslessCodes : public ::testing::TestWithParam<NearLosslessCode>
{
};

TEST_P(JlsNearLosslessCodes, decode_within_the_ranges_and_fail_outside_them)
{
    const NearLosslessCode& c = GetParam();
    const Decoded d = decodeOurs(oneLine(c.width, c.bits, 3));
    if (c.pixels.empty()) {
        EXPECT_FALSE(d.ok) << d.messages.all();
        EXPECT_TRUE(d.messages.contains("error : corrupt scan data")) << d.messages.all();
        return;
    }
    ASSERT_TRUE(d.ok) << d.messages.all();
    EXPECT_EQ(d.pixels, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JlsNearLosslessCodes,
    ::testing::Values(
        NearLosslessCode{"interruption_error_at_the_top", 1, "0 " + zeros(17) + " 1 1", {126}},
        NearLosslessCode{"interruption_error_at_the_bottom", 1, "0 " + zeros(18) + " 1 0", {133}},
        NearLosslessCode{"interruption_error_above_the_range", 1, "0 " + zeros(18) + " 1 1", {}},
        NearLosslessCode{"interruption_error_below_the_range", 1, "0 " + zeros(19) + " 1 0", {}},
        NearLosslessCode{"reconstruction_inside_the_range", 2, "0 " + zeros(17) + " 1 1 " + zeros(17) + " 1 1",
                         {126, 252}},
        NearLosslessCode{"reconstruction_past_the_range", 2, "0 " + zeros(17) + " 1 1 " + zeros(18) + " 1 1", {}}),
    [](const ::testing::TestParamInfo<NearLosslessCode>& info) { return std::string(info.param.name); });

// Scan data cut short in front of a marker: the marker's bytes are no scan
// data, so the line fails where the data ends instead of decoding them.
TEST(JlsScanCodes, scan_data_cut_short_before_a_marker_fails_the_line)
{
    for (int nc : {1, 3}) {
        const std::vector<uint8_t> image = makeImage(Pattern::Text, 40, 12, nc);
        std::vector<uint8_t> stream = encodeOurs(makeInfo(40, 12, nc, nc == 1 ? 1 : 2, 0), image);
        ASSERT_TRUE(decodeOurs(stream).ok);
        stream.erase(stream.end() - 4, stream.end() - 2);  // the last two bytes before EOI
        const Decoded d = decodeOurs(stream);
        EXPECT_FALSE(d.ok) << nc;
        EXPECT_TRUE(d.messages.contains("error : scan data ended early")) << nc << ": " << d.messages.all();
    }
}

// Every prefix and many random corruptions of valid streams: each decode ends
// (success or failure) without touching memory outside its buffers; the
// sanitizer build checks the memory side.
TEST(JlsUntrusted, truncated_and_corrupted_streams_never_crash)
{
    std::mt19937 rng(9);
    const struct
    {
        int nc, ilv, nearLoss;
    } kinds[] = {{1, 1, 0}, {3, 0, 0}, {3, 1, 2}, {3, 2, 0}, {4, 2, 3}};
    for (const auto& k : kinds) {
        const std::vector<uint8_t> image = makeImage(Pattern::Text, 40, 12, k.nc);
        JlsInfo info = makeInfo(40, 12, k.nc, k.ilv, k.nearLoss);
        info.restart = 1;
        info.restartInterval = 5;
        const std::vector<uint8_t> stream = encodeOurs(info, image);
        ASSERT_FALSE(stream.empty());
        for (size_t n = 0; n < stream.size(); ++n) {
            const std::vector<uint8_t> cut(stream.begin(), stream.begin() + ptrdiff_t(n));
            decodeOurs(cut);
        }
        for (int i = 0; i < 300; ++i) {
            std::vector<uint8_t> bad = stream;
            for (int f = 0; f < 3; ++f)
                bad[rng() % bad.size()] ^= uint8_t(1u << (rng() % 8));
            const Decoded d = decodeOurs(bad);
            if (d.ok) {
                EXPECT_EQ(d.pixels.size(), size_t(d.info.width) * d.info.height * d.info.components);
            }
        }
    }
}

} // namespace
