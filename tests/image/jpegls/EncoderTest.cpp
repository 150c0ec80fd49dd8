// The encoding half of the JPEG-LS library: the segments it writes, plane
// buffering for subsampled images, refusals and the write callback.
#include "JlsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace JlsTest;

namespace {

std::vector<unsigned> markers(const std::vector<uint8_t>& s)
{
    // Markers of the header part: walk segments up to the first SOS, then
    // count markers (0xFF followed by 0x80 or more) in the rest.
    std::vector<unsigned> out;
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == 0xFF && s[i + 1] >= 0x80)
            out.push_back(0xFF00u | s[i + 1]);
    return out;
}

TEST(JlsEncoder, default_pixel_interleaved_image_has_only_the_required_segments)
{
    const std::vector<uint8_t> s = encodeOurs(makeInfo(8, 2, 3, 2, 0), makeImage(Pattern::Smooth, 8, 2, 3));
    ASSERT_GT(s.size(), 20u);
    EXPECT_EQ(s[0], 0xFF);
    EXPECT_EQ(s[1], 0xD8);
    EXPECT_EQ(s[2], 0xFF);
    EXPECT_EQ(s[3], 0xF7);
    EXPECT_EQ((s[4] << 8) | s[5], 17);
    EXPECT_EQ(s[6 + 15], 0xFF);
    EXPECT_EQ(s[6 + 16], 0xDA);
    EXPECT_EQ((s[6 + 17] << 8) | s[6 + 18], 12);
    EXPECT_EQ(s[s.size() - 2], 0xFF);
    EXPECT_EQ(s[s.size() - 1], 0xD9);
    const std::vector<unsigned> m = markers(s);
    EXPECT_EQ(m, (std::vector<unsigned>{0xFFD8, 0xFFF7, 0xFFDA, 0xFFD9}));
}

TEST(JlsEncoder, subsampled_image_is_written_as_plane_scans_with_segments_on_the_first)
{
    const int w = 16, hgt = 8;
    JlsInfo info = makeInfo(w, hgt, 3, 2, 0);
    info.sampX[0] = info.sampY[0] = 2;
    info.scans[0].colorSpace = 4;
    const std::vector<uint8_t> image = makeImage(Pattern::Smooth, w, hgt, 3);
    const std::vector<uint8_t> s = encodeOurs(info, image);
    ASSERT_FALSE(s.empty());
    const std::vector<unsigned> m = markers(s);
    EXPECT_EQ(std::count(m.begin(), m.end(), 0xFFDAu), 3);
    EXPECT_EQ(std::count(m.begin(), m.end(), 0xFFE7u), 1);
    const Decoded d = decodeOurs(s);
    ASSERT_TRUE(d.ok) << d.messages.all();
    EXPECT_EQ(d.info.numScans, 3u);
    EXPECT_EQ(d.info.scans[0].colorSpace, 4u);
    // Component 0 is full size; components 1 and 2 (sampled once per 2x2)
    // hold the mean of each block, replicated.
    for (int y = 0; y < hgt; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t p = (size_t(y) * w + x) * 3;
            ASSERT_EQ(d.pixels[p], image[p]) << x << "," << y;
            const int bx = x & ~1, by = y & ~1;
            for (int c = 1; c < 3; ++c) {
                const auto at = [&](int xx, int yy) { return int(image[(size_t(yy) * w + xx) * 3 + c]); };
                const int mean = (at(bx, by) + at(bx + 1, by) + at(bx, by + 1) + at(bx + 1, by + 1)) >> 2;
                ASSERT_EQ(d.pixels[p + c], mean) << x << "," << y << " c" << c;
            }
        }
    }
}

// The scan header carries the interleave asked for, also for the only
// component of a frame; a plane scan of it goes through the plane buffers,
// which 8-bit samples have and 16-bit ones do not.
TEST(JlsEncoder, one_component_scan_header_carries_the_asked_interleave)
{
    for (int ilv : {0, 1}) {
        const std::vector<uint8_t> image = makeImage(Pattern::Text, 9, 5, 1);
        const std::vector<uint8_t> s = encodeOurs(makeInfo(9, 5, 1, ilv, 0), image);
        const int sos = findMarker(s, 0xFFDA);
        ASSERT_GT(sos, 0) << ilv;
        EXPECT_EQ(s[size_t(sos) + 8], ilv);
        const Decoded d = decodeOurs(s);
        ASSERT_TRUE(d.ok) << ilv << ": " << d.messages.all();
        EXPECT_EQ(d.pixels, image) << ilv;
    }
    Messages m;
    JlsInfo wide = makeInfo(9, 5, 1, 0, 0, 1 << 16);
    EXPECT_TRUE(encodeOurs(wide, std::vector<uint8_t>(9 * 5 * 2, 7), &m).empty());
    // No plane-buffer step for 16 bits: the plane scan fails its line.
    EXPECT_TRUE(m.contains("jlsEncodeLine : lossless Encode failed!")) << m.all();
}

TEST(JlsEncoder, vertical_subsampling_above_two_is_refused)
{
    JlsInfo info = makeInfo(16, 12, 3, 0, 0);
    info.sampY[0] = 3;
    Messages m;
    EXPECT_TRUE(encodeOurs(info, makeImage(Pattern::Flat, 16, 12, 3), &m).empty());
    EXPECT_TRUE(m.contains("vertical subsampling above 2"));
}

// The caller's own line is left colour-transformed, and the coder's edge
// samples land in the library's buffers, not next to the caller's line.
TEST(JlsEncoder, caller_line_is_left_transformed_and_nothing_around_it_written)
{
    JlsInfo info = makeInfo(1, 2, 3, 2, 0);
    info.scans[0].colorXForm = 1;
    MemoryWriter out;
    JlsHandle* h = JPEGLS_Create();
    ASSERT_TRUE(JPEGLS_StartEncode(h, &MemoryWriter::write, &out, &info));
    const std::vector<int> guard(8, 0xA5);
    for (int y = 0; y < 2; ++y) {
        unsigned char buffer[3 + 8 + 8];
        std::fill(std::begin(buffer), std::end(buffer), 0xA5);
        unsigned char* line = buffer + 8;
        line[0] = 10;
        line[1] = 200;
        line[2] = 30;
        ASSERT_TRUE(JPEGLS_EncodeLine8b(h, line));
        EXPECT_EQ(std::vector<int>(line, line + 3), (std::vector<int>{194, 200, 214})) << y;
        EXPECT_EQ(std::vector<int>(buffer, buffer + 8), guard) << y;
        EXPECT_EQ(std::vector<int>(line + 3, line + 11), guard) << y;
    }
    JPEGLS_Destroy(h);
}

// Mapping-table entries of no bytes would make a segment that no reader can
// take apart: the encoder refuses them.
TEST(JlsEncoder, map_table_of_entries_of_no_bytes_is_refused)
{
    JlsInfo info = makeInfo(4, 2, 1, 1, 0);
    info.scans[0].hasTable = 1;
    info.scans[0].tableEntryWidth = 0;
    info.scans[0].tableSize = 4;
    Messages m;
    EXPECT_TRUE(encodeOurs(info, std::vector<uint8_t>(8, 1), &m).empty());
    EXPECT_TRUE(m.contains("error : map table entries of width 0")) << m.all();
}

TEST(JlsEncoder, refused_block_write_sets_the_io_error)
{
    JlsInfo info = makeInfo(256, 256, 1, 1, 0);
    JlsHandle* h = JPEGLS_Create();
    Messages m;
    JPEGLS_SetMessageCallback(h, &Messages::collect, &m);
    auto refuse = [](void*, const unsigned char*, unsigned) -> int { return 0; };
    ASSERT_TRUE(JPEGLS_StartEncode(h, refuse, nullptr, &info));
    const std::vector<uint8_t> noise = makeImage(Pattern::Noisy, 256, 256, 1);
    EXPECT_EQ(JPEGLS_Encode(h, noise.data(), 256), 0);
    EXPECT_TRUE(m.contains("IO error : unexpected read or write EOF"));
    JPEGLS_Destroy(h);
}

TEST(JlsEncoder, a_second_image_waits_for_the_first)
{
    JlsInfo info = makeInfo(4, 2, 1, 1, 0);
    MemoryWriter out;
    JlsHandle* h = JPEGLS_Create();
    Messages m;
    JPEGLS_SetMessageCallback(h, &Messages::collect, &m);
    ASSERT_TRUE(JPEGLS_StartEncode(h, &MemoryWriter::write, &out, &info));
    EXPECT_FALSE(JPEGLS_StartEncode(h, &MemoryWriter::write, &out, &info));
    EXPECT_TRUE(m.contains("error : still (de)coding a previous session!"));
    JPEGLS_Destroy(h);
}

} // namespace

// A line handed over with no image open (after the last line of the last
// scan) is refused with a message: there is no scan to code it with.
TEST(JlsEncoder, a_line_with_no_image_open_is_refused)
{
    JlsInfo info = makeInfo(4, 2, 1, 1, 0);
    JlsHandle* h = JPEGLS_Create();
    Messages m;
    JPEGLS_SetMessageCallback(h, &Messages::collect, &m);
    MemoryWriter out;
    ASSERT_TRUE(JPEGLS_StartEncode(h, &MemoryWriter::write, &out, &info));
    unsigned char line[4] = {1, 2, 3, 4};
    ASSERT_TRUE(JPEGLS_EncodeLine8b(h, line));
    ASSERT_TRUE(JPEGLS_EncodeLine8b(h, line));
    const size_t written = out.bytes.size();
    EXPECT_EQ(JPEGLS_EncodeLine8b(h, line), 0);
    EXPECT_TRUE(m.contains("error : no image is being encoded\n")) << m.all();
    EXPECT_EQ(out.bytes.size(), written);
    JPEGLS_Destroy(h);
}
