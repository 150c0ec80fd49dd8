/*
 * Sends an NC update, an Ostrel2 update and a truncated Ostrel2 update through one DecoderImpl
 * into one shared frame. Pixels are checked for the NC update only; the other two are judged by
 * the captured log.
 */
#include "BitWriter.h"
#include "CodecImpl.h"
#include "LogCapture.h"
#include "SyntheticStreams.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using DecoderTests::BitWriter;

namespace {

// The codec layer's two records for an update at (x, y) in a frame.
struct Records
{
    std::shared_ptr<Imagery::Image> in = std::make_shared<Imagery::Image>();
    std::shared_ptr<Imagery::Image> out = std::make_shared<Imagery::Image>();

    // The records only borrow both vectors, which must outlive them and not be reallocated while
    // in use. Strides count pixels, sizes and lengths count bytes.
    Records(std::vector<uint8_t>& payload, std::vector<uint32_t>& frame, int frameWidth, int x,
            int y, int w, int h)
    {
        in->bytes = payload.data();
        in->length = payload.size();
        in->x = x;
        in->y = y;
        in->width = w;
        in->height = h;
        in->size = w * h * 4;
        in->stride = frameWidth;
        out->bytes = reinterpret_cast<unsigned char*>(frame.data());
        out->length = frame.size() * 4;
        out->width = frameWidth;
        out->height = int(frame.size()) / frameWidth;
        out->size = int(out->length);
        out->stride = frameWidth;
    }
};

} // namespace

TEST(CodecLayer, nc_and_ostrel2_updates_reach_the_frame_through_the_codec_layer)
{
    // Capture starts before the first setCodec, whose log line is checked below.
    TestSupport::LogCapture log(5);
    ZyrCodec::DecoderImpl codecs;

    codecs.setCodec(ZyrCodec::CodecNc);
    EXPECT_EQ(ZyrCodec::CodecNc, codecs.getCodec());
    BitWriter block;
    // After the leading 0 come width 16, height 8 and quality 65, matching the rectangle given to
    // the update.
    block.text("0 | 1 00010000 | 1 00001000 | 1 01000001 | 0 | 0011 | 1 0 | 0 |"
               " 0 101010100000000000000000 | 1 1 1 | 1 | 0000000 1100100 | 0 | 1");
    BitWriter run;
    run.text("1 01");
    std::vector<uint8_t> nc = DecoderTests::ncPayload(block, BitWriter(), run);
    std::vector<uint32_t> frame(32 * 16, 0x12345678u);
    const Records update(nc, frame, 32, 4, 3, 16, 8);
    codecs.decode(update.in, update.out);
    EXPECT_EQ(frame[3 * 32 + 4], 0x000000u);
    // Last pixel of the update: column 4 + 16 - 1 = 19, row 3 + 8 - 1 = 10. The next column must
    // keep its fill.
    EXPECT_EQ(frame[10 * 32 + 19], 0xFFFFFFu);
    EXPECT_EQ(frame[10 * 32 + 20], 0x12345678u);

    codecs.setCodec(ZyrCodec::CodecOstrel2);
    EXPECT_EQ(ZyrCodec::CodecOstrel2, codecs.getCodec());
    std::vector<uint8_t> vorta = DecoderTests::syntheticVortaStream(16, 8, 3, 2);
    // This rectangle ends exactly at the frame's corner, 16 + 16 = 32 and 8 + 8 = 16.
    const Records r(vorta, frame, 32, 16, 8, 16, 8);
    codecs.decode(r.in, r.out);
    // Must come before the cut payload, which logs an ERROR line on purpose.
    EXPECT_FALSE(log.contains("ERROR"));
    EXPECT_TRUE(log.contains("DecoderImpl::setCodec, Using NC codec"));
    EXPECT_TRUE(log.contains("DecoderImpl::setCodec, Using Ostrel2 codec"));

    // A payload cut short fails that update with the decoder's one line.
    vorta.resize(vorta.size() / 2);
    // New records are needed because length was copied from the vector before it shrank.
    const Records cut(vorta, frame, 32, 16, 8, 16, 8);
    codecs.decode(cut.in, cut.out);
    EXPECT_TRUE(
        log.contains("ERROR - VortaDecoder::decode: resetting decoder due to internal error"));
}
