/*
 * Feeds seeded synthetic streams of several sizes through the decoders and checks the result in a
 * frame larger than the update. NC payloads are decoded three times, by NcDecoder and straight
 * through two cores, and the frames must be equal. Vorta streams have no second decoder here, so
 * only success and the bounds are checked. The seed counts up across sizes and rounds and is
 * printed on failure, which identifies the failing stream.
 */
#include "FrameBuffer.h"
#include "NcDecoder.h"
#include "NcTestCores.h"
#include "SyntheticStreams.h"
#include "VortaDecoder.h"

#include <gtest/gtest.h>

using namespace ZyrCodec;
using DecoderTests::FrameBuffer;
using DecoderTests::Rect;

namespace {

struct Size
{
    int width, height;
};

// Sizes below one 8x8 block, exact multiples of 8, and sizes with cut edge blocks: 20x10 makes 3x2
// blocks, the last column 4 wide and the last row 2 high.
const Size kSizes[] = {{1, 1}, {7, 3}, {8, 8}, {20, 10}, {33, 17}, {130, 9}, {257, 70}, {64, 40}};

// An NC payload straight through a core.
int decodeWith(NcBaseDecoder& core, const std::vector<uint8_t>& payload, FrameBuffer& frame,
               const Rect& r)
{
    return DecoderTests::decodePayload(core, payload.data(), payload.size(),
                                       &frame.pixels[size_t(r.y) * size_t(frame.w) + size_t(r.x)],
                                       unsigned(frame.w), r.width, r.height);
}

} // namespace

// Whole updates of every block kind: the decoder the codec layer makes, its
// SSE2 core and the plain reference kind write the same pixels, all inside
// the rectangle.
TEST(NcSynthetic, sse2_and_reference_kinds_write_identical_pixels)
{
    NcDecoder decoder;
    OpenNcCore sse2;
    DecoderTests::PortableNcCore reference;
    uint32_t seed = 1;
    for (const Size& s : kSizes) {
        for (int round = 0; round < 6; ++round, ++seed) {
            const std::vector<uint8_t> payload =
                DecoderTests::syntheticNcPayload(s.width, s.height, seed);
            // The offset 3,2 in a frame 5 wider and 4 higher leaves a margin on all four sides, so
            // a write past any edge of the rectangle can be seen.
            const Rect rect{3, 2, s.width, s.height};
            FrameBuffer a(s.width + 5, s.height + 4);
            FrameBuffer b(s.width + 5, s.height + 4);
            FrameBuffer c(s.width + 5, s.height + 4);
            ASSERT_TRUE(DecoderTests::decodes(decoder, payload, a, rect)) << seed;
            ASSERT_EQ(decodeWith(sse2, payload, b, rect), 1) << seed;
            ASSERT_EQ(decodeWith(reference, payload, c, rect), 1) << seed;
            ASSERT_EQ(a.pixels, b.pixels) << seed;
            ASSERT_EQ(a.pixels, c.pixels) << seed;
            // Checking a alone is enough, since b and c equal it here.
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
                const Rect rect{3, 2, s.width, s.height};
                FrameBuffer frame(s.width + 5, s.height + 4);
                ASSERT_TRUE(DecoderTests::decodes(decoder, stream, frame, rect))
                    << "mode " << mode << " seed " << seed;
                EXPECT_TRUE(frame.untouchedOutside(rect)) << seed;
            }
        }
    }
}
