#include "FrameBuffer.h"
#include "NcDecoder.h"
#include "SyntheticStreams.h"
#include "VortaDecoder.h"

#include <gtest/gtest.h>

using namespace ZyrCodec;
using DecoderTests::FrameBuffer;

namespace {

struct Size
{
    int width, height;
};

const Size kSizes[] = {{1, 1}, {7, 3}, {8, 8}, {20, 10}, {33, 17}, {130, 9}, {257, 70}, {64, 40}};

} // namespace

TEST(NcSynthetic, sse2_and_portable_decoders_write_identical_pixels)
{
    if (!NcTransform::sse2Available()) {
        GTEST_SKIP() << "no SSE2 in this build";
    }
    NcDecoder sse2(NcTransform::Path::Sse2);
    NcDecoder portable(NcTransform::Path::Portable);
    uint32_t seed = 1;
    for (const Size& s : kSizes) {
        for (int round = 0; round < 6; ++round, ++seed) {
            const std::vector<uint8_t> payload =
                DecoderTests::syntheticNcPayload(s.width, s.height, seed);
            const UpdateRect rect{3, 2, s.width, s.height};
            FrameBuffer a(s.width + 5, s.height + 4);
            FrameBuffer b(s.width + 5, s.height + 4);
            ASSERT_TRUE(sse2.decode(payload.data(), payload.size(), rect, a.view())) << seed;
            ASSERT_TRUE(portable.decode(payload.data(), payload.size(), rect, b.view())) << seed;
            ASSERT_EQ(a.pixels, b.pixels) << seed;
            EXPECT_TRUE(a.untouchedOutside(rect)) << seed;
        }
    }
}

TEST(VortaSynthetic, streams_of_every_mode_decode_inside_the_rectangle)
{
    VortaDecoder decoder;
    uint32_t seed = 1;
    for (uint32_t mode : {1u, 2u, 3u}) {
        for (const Size& s : kSizes) {
            for (int round = 0; round < 4; ++round, ++seed) {
                const std::vector<uint8_t> stream =
                    DecoderTests::syntheticVortaStream(s.width, s.height, seed, mode);
                const UpdateRect rect{3, 2, s.width, s.height};
                FrameBuffer frame(s.width + 5, s.height + 4);
                ASSERT_EQ(decoder.decode(stream.data(), stream.size(), rect, frame.view()), 0u)
                    << "mode " << mode << " seed " << seed;
                EXPECT_TRUE(frame.untouchedOutside(rect)) << seed;
            }
        }
    }
}
