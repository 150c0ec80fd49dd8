/*
 * Decodes RAW rectangles into plain byte buffers and compares the whole frame afterwards, so a
 * write beside the rectangle fails just as a wrong byte inside it does. The input image carries
 * the payload and its place, the output image wraps the frame; lengths are in bytes, strides in
 * pixels. The DecoderImpl cases follow codec switches through captured log lines, so the capture
 * has to exist before the decoder, whose constructor already logs its first switch.
 */
#include "CodecImpl.h"
#include "LogCapture.h"
#include "RawDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(RawDecoder, writes_rows_at_the_update_corner)
{
    std::vector<unsigned char> frame(100 * 10 * 4, 0xee);
    std::vector<unsigned char> payload(16);
    for (int i = 0; i < 16; ++i)
        payload[i] = static_cast<unsigned char>(i);
    auto in = std::make_shared<Imagery::Image>();
    in->bytes = payload.data();
    in->length = payload.size();
    in->x = 10; in->y = 5; in->width = 2; in->height = 2; in->stride = 100;
    auto out = std::make_shared<Imagery::Image>();
    out->bytes = frame.data();
    out->length = frame.size();
    out->width = 100; out->height = 10; out->stride = 100;
    ZyrCodec::RawDecoder().decode(in, out);
    for (int i = 0; i < static_cast<int>(frame.size()); ++i) {
        // Pixel (10, 5) starts at byte (5 * 100 + 10) * 4 = 2040 and the row below it 400 bytes
        // later, at 2440. The second row is expected from payload byte 8, so the payload is read
        // as packed rows of 2 pixels although in->stride is 100.
        const bool first = i >= 2040 && i <= 2047, second = i >= 2440 && i <= 2447;
        const int want = first ? i - 2040 : second ? 8 + i - 2440 : 0xee;
        ASSERT_EQ(want, frame[i]) << i;
    }
}

// Rows short and long, at every 4-byte place in a 16-byte block of the frame
// and from a payload at any byte: each row lands whole, nothing around it moves.
TEST(RawDecoder, copies_rows_of_any_width_at_any_alignment)
{
    const int frameWidth = 80, frameHeight = 6;
    for (const int width : {1, 3, 4, 15, 16, 17, 20, 33, 64, 75})
        for (int x = 0; x + width <= frameWidth && x < 4; ++x)
            for (const std::size_t payloadOffset : {0u, 1u, 3u}) {
                SCOPED_TRACE(::testing::Message() << "width " << width << " x " << x
                                                  << " payload offset " << payloadOffset);
                const int height = 3;
                std::vector<unsigned char> storage(payloadOffset + width * height * 4u);
                for (std::size_t i = 0; i < storage.size(); ++i)
                    storage[i] = static_cast<unsigned char>(i * 7u + 1u);
                // Rows of 320 bytes on a 16-byte boundary put x = 0 to 3 at offsets 0, 4, 8 and 12
                // of a block in each row. The buffer is static and keeps the previous case's
                // bytes, hence the refill.
                alignas(16) static unsigned char frame[frameWidth * frameHeight * 4];
                std::fill(std::begin(frame), std::end(frame), 0xee);

                auto in = std::make_shared<Imagery::Image>();
                in->bytes = storage.data() + payloadOffset;
                in->length = storage.size() - payloadOffset;
                in->x = x; in->y = 2; in->width = width; in->height = height; in->stride = width;
                auto out = std::make_shared<Imagery::Image>();
                out->bytes = frame;
                out->length = sizeof frame;
                out->width = frameWidth; out->height = frameHeight; out->stride = frameWidth;
                ZyrCodec::RawDecoder().decode(in, out);

                for (int py = 0; py < frameHeight; ++py)
                    for (int px = 0; px < frameWidth * 4; ++px) {
                        // Left of the rectangle col is negative. With x = 2, byte 9 belongs to
                        // pixel 2, so col is 0 and px % 4 picks byte 1 of that payload pixel.
                        const int col = px / 4 - x;
                        const bool inside = py >= 2 && py < 2 + height && col >= 0 && col < width;
                        const unsigned char want =
                            inside ? in->bytes[((py - 2) * width + col) * 4 + px % 4] : 0xee;
                        ASSERT_EQ(want, frame[py * frameWidth * 4 + px]) << "row " << py << " byte " << px;
                    }
            }
}

TEST(DecoderImpl, starts_on_raw_and_keeps_its_decoder_for_the_same_codec)
{
    TestSupport::LogCapture log(5);
    ZyrCodec::DecoderImpl codecs;
    EXPECT_EQ(ZyrCodec::CodecRaw, codecs.getCodec());
    EXPECT_EQ(65, codecs.getQualityFactor());
    EXPECT_EQ((ZyrCodec::CodecList{ZyrCodec::CodecNc, ZyrCodec::CodecOstrel2, ZyrCodec::CodecJpegLs,
                                   ZyrCodec::CodecRaw}),
              codecs.getSupportedCodecs(Ice::emptyCurrent));
    EXPECT_TRUE(log.contains("DecoderImpl::setCodec, Using RAW codec"));
    const auto switches = [&log] {
        std::size_t n = 0;
        for (const std::string& line : log.lines())
            n += line.find("DecoderImpl::setCodec, Using ") != std::string::npos;
        return n;
    };
    const std::size_t lines = log.lines().size();
    codecs.setCodec(ZyrCodec::CodecRaw);
    EXPECT_EQ(lines, log.lines().size());
    // Away and back: a new decoder each time, each with its line.
    codecs.setCodec(ZyrCodec::CodecOstrel2);
    codecs.setCodec(ZyrCodec::CodecNc);
    codecs.setCodec(ZyrCodec::CodecOstrel2);
    // One line comes from the constructor and three from the switches.
    EXPECT_EQ(4u, switches()) << log.text();
}


TEST(DecoderImpl, switching_below_debug_level_writes_nothing)
{
    TestSupport::LogCapture log(4);
    ZyrCodec::DecoderImpl codecs;
    // This repeats the current codec, which adds no line even at level 5, so the constructor's
    // switch is the one that could write here.
    codecs.setCodec(ZyrCodec::CodecRaw);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
