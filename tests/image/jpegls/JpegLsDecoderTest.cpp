// The JPEG-LS payload decoder: framing, decoding at the update's corner, the
// bounds it keeps, recovery after a bad update and its log lines.
#include "FrameBuffer.h"
#include "JlsTestUtil.h"
#include "JpegLsDecoder.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace JlsTest;
using ZyrCodec::JpegLsDecoder;

namespace {

// Most tests wrap a JPEG-LS stream in an eight-byte header with frame(), run it through decode()
// or decodes() into a Frame full of guard bytes, and then check pixels, log lines or both. The
// guard bytes reveal a write outside the update rectangle; the log capture shows how a bad payload
// was reported. Frame owns the memory that the decoder writes through a raw pointer, so it has to
// live until the decode has returned. A capture has to exist before the decode whose lines it is
// to hold.
const unsigned char kGuard = 0xA5;

// Stands for the real stream size. It lies outside the int32_t range, so 0 and negative lengths
// such as -5 can still be declared on purpose.
const int64_t kStreamSize = INT64_MIN;

std::vector<uint8_t> frame(const std::vector<uint8_t>& stream, int32_t marker = 42, int64_t declared = kStreamSize)
{
    const int32_t length = declared == kStreamSize ? int32_t(stream.size()) : int32_t(declared);
    std::vector<uint8_t> p(8);
    for (int i = 0; i < 4; ++i) {
        // Both header fields are written low byte first; going through uint32_t keeps the shift
        // defined for negative values. 42 gives 2A 00 00 00 and -5 gives FB FF FF FF.
        p[size_t(i)] = uint8_t(uint32_t(marker) >> (8 * i));
        p[size_t(4 + i)] = uint8_t(uint32_t(length) >> (8 * i));
    }
    p.insert(p.end(), stream.begin(), stream.end());
    return p;
}

using DecoderTests::Rect;

// A 40 x 30 frame buffer of guard bytes.
struct Frame
{
    static const int W = 40, H = 30;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(W * H * 4, kGuard);
    bool untouchedOutside(const Rect& r) const
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Right and bottom edges are exclusive: for kRect x runs from 7 to 22 and y from 5
                // to 13. An empty rectangle contains no pixel, which is how untouched() gets the
                // whole frame checked.
                const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                for (int b = 0; !inside && b < 4; ++b)
                    if (bytes[size_t(y * W + x) * 4 + size_t(b)] != kGuard)
                        return false;
            }
        return true;
    }
    bool untouched() const { return untouchedOutside(Rect{0, 0, 0, 0}); }
};

const Rect kRect{7, 5, 16, 9};

// One update as the codec layer hands it on: the payload record and the frame
// record.
void decode(JpegLsDecoder& decoder, const std::vector<uint8_t>& payload, Frame& f, const Rect& r)
{
    auto out = std::make_shared<Imagery::Image>();
    out->bytes = f.bytes.data();
    out->length = f.bytes.size();
    out->width = Frame::W;
    out->height = Frame::H;
    out->size = int(f.bytes.size());
    out->stride = Frame::W;
    decoder.decode(DecoderTests::updateRecord(payload, r, Frame::W), out);
}

// The same; true when the decoder wrote no ERROR line.
bool decodes(JpegLsDecoder& decoder, const std::vector<uint8_t>& payload, Frame& f, const Rect& r)
{
    TestSupport::LogCapture log(2);
    decode(decoder, payload, f, r);
    return !log.contains("ERROR");
}

std::vector<uint8_t> bgrxStream(int w, int h, Pattern p = Pattern::Text, int interleave = 2, int nc = 4)
{
    return encodeOurs(makeInfo(w, h, nc, interleave, 0), makeImage(p, w, h, nc));
}

TEST(JpegLsDecoder, decodes_into_the_rectangle_at_its_corner)
{
    for (int ilv = 0; ilv <= 2; ++ilv) {
        const std::vector<uint8_t> image = makeImage(Pattern::Smooth, 16, 9, 4);
        const std::vector<uint8_t> payload = frame(encodeOurs(makeInfo(16, 9, 4, ilv, 0), image));
        Frame f;
        JpegLsDecoder decoder;
        ASSERT_TRUE(decodes(decoder, payload, f, kRect));
        // Rows are compared one at a time because they are 64 bytes apart in the image but 160 in
        // the frame; row 0 starts at byte (5 * 40 + 7) * 4 = 828.
        for (int y = 0; y < 9; ++y)
            EXPECT_EQ(0, std::memcmp(&f.bytes[size_t((kRect.y + y) * Frame::W + kRect.x) * 4], &image[size_t(y) * 64], 64))
                << "interleave " << ilv << " row " << y;
        EXPECT_TRUE(f.untouchedOutside(kRect));
    }
}

TEST(JpegLsDecoder, rejected_updates_log_one_error_and_change_no_pixel)
{
    const std::vector<uint8_t> good = bgrxStream(16, 9);
    struct Row
    {
        const char* name;
        std::vector<uint8_t> payload;
        Rect rect;
        const char* error;
    };
    // The last three rows use intact streams that do not suit the rectangle. 16 x 9 pixels need
    // 576 bytes where 16 x 8 has 512. 8 x 18 needs exactly the 576 that kRect has, so its height
    // has to be checked as well. 22 x 4 with three components needs just 264 bytes, but its lines
    // are 66 bytes long against 64.
    const Row rows[] = {
        {"marker_41", frame(good, 41), kRect, "JpegLsDecoder::decode: Corrupt data stream"},
        {"short_payload", std::vector<uint8_t>{42, 0, 0}, kRect, "JpegLsDecoder::decode: Corrupt data stream"},
        {"length_0", frame(good, 42, 0), kRect, "JpegLsDecoder::decode: StartDecode failed"},
        {"length_past_payload", frame(good, 42, int32_t(good.size() + 1)), kRect, "exceeds the payload"},
        {"negative_length", frame(good, 42, -5), kRect, "JpegLsDecoder::decode: StartDecode failed"},
        {"too_tall_for_memory_limit", frame(good), Rect{7, 5, 16, 8}, "StartDecode failed"},
        {"taller_than_rect", frame(bgrxStream(8, 18)), kRect, "stream does not fit the update rectangle"},
        {"wider_lines", frame(bgrxStream(22, 4, Pattern::Text, 2, 3)), Rect{0, 0, 16, 9},
         "stream does not fit the update rectangle"},
    };
    for (const Row& r : rows) {
        TestSupport::LogCapture log(2);
        Frame f;
        JpegLsDecoder decoder;
        decode(decoder, r.payload, f, r.rect);
        EXPECT_TRUE(f.untouched()) << r.name;
        EXPECT_TRUE(log.contains(r.error)) << r.name << ": " << log.text();
        EXPECT_EQ(log.lines().size(), 1u) << r.name << ": " << log.text();
    }
}

TEST(JpegLsDecoder, next_update_decodes_after_a_corrupt_one)
{
    const std::vector<uint8_t> image = makeImage(Pattern::Text, 16, 9, 4);
    std::vector<uint8_t> stream = encodeOurs(makeInfo(16, 9, 4, 2, 0), image);
    std::vector<uint8_t> bad = stream;
    // The scan header of four components is 14 bytes long after its marker, so zeroing starts at
    // the coded data and leaves the last two bytes, the EOI marker, alone.
    for (size_t i = size_t(findMarker(bad, 0xFFDA)) + 2 + 14; i + 2 < bad.size(); ++i)
        bad[i] = 0;
    TestSupport::LogCapture log(2);
    JpegLsDecoder decoder;
    Frame f;
    const std::vector<uint8_t> badPayload = frame(bad);
    decode(decoder, badPayload, f, kRect);
    EXPECT_TRUE(log.contains("JpegLsDecoder::decode: Decode failed")) << log.text();
    // Lines decoded before the error may have been written, so only the pixels outside the
    // rectangle are checked.
    EXPECT_TRUE(f.untouchedOutside(kRect));
    const std::vector<uint8_t> goodPayload = frame(stream);
    const size_t lines = log.lines().size();
    decode(decoder, goodPayload, f, kRect);
    EXPECT_EQ(lines, log.lines().size()) << log.text();
    EXPECT_EQ(0, std::memcmp(&f.bytes[size_t(kRect.y * Frame::W + kRect.x) * 4], image.data(), 64));
}

TEST(JpegLsDecoder, library_messages_reach_the_log_at_debug_level_only)
{
    std::vector<uint8_t> stream = bgrxStream(16, 9);
    stream.resize(stream.size() - 2);  // no EOI: a non-fatal library message
    const std::vector<uint8_t> payload = frame(stream);
    {
        TestSupport::LogCapture log(5);
        Frame f;
        JpegLsDecoder decoder;
        decode(decoder, payload, f, kRect);
        EXPECT_FALSE(log.contains("ERROR")) << log.text();
        EXPECT_TRUE(log.contains("JPEG-LS decoder message: non-fatal : didn't find EOI at end of image!"))
            << log.text();
        // The library's text as it comes, its own line break included.
        EXPECT_TRUE(log.contains("JPEG-LS decoder message: seekJMark : hit EOF!\n")) << log.text();
    }
    {
        TestSupport::LogCapture log(2);
        Frame f;
        JpegLsDecoder decoder;
        decode(decoder, payload, f, kRect);
        EXPECT_EQ(log.text(), "");
    }
}

TEST(JpegLsDecoder, truncated_payloads_stay_inside_the_rectangle)
{
    const std::vector<uint8_t> payload = frame(bgrxStream(16, 9, Pattern::Smooth, 0));
    // One decoder takes all the cuts in turn, so state left by a failed decode would carry into
    // the next.
    JpegLsDecoder decoder;
    for (size_t n = 0; n <= payload.size(); ++n) {
        std::vector<uint8_t> cut(payload.begin(), payload.begin() + ptrdiff_t(n));
        if (n >= 8) {
            // The declared length has to shrink with the payload; otherwise the decoder would stop
            // at the length check, as for length_past_payload above, and never read the cut
            // stream.
            const uint32_t len = uint32_t(n - 8);
            std::memcpy(&cut[4], &len, 4);
        }
        Frame f;
        decode(decoder, cut, f, kRect);
        ASSERT_TRUE(f.untouchedOutside(kRect)) << n;
    }
}

} // namespace
