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

namespace {

// One update through either word-writing decoder; true when it decoded.
struct WordDecoder
{
    const char* name;
    bool (*decode)(const std::vector<uint8_t>& payload, const UpdateRect& rect,
                   const PixelBufferView& view);
    std::vector<uint8_t> (*stream)(int width, int height);
};

const WordDecoder kWordDecoders[] = {
    {"nc",
     [](const std::vector<uint8_t>& p, const UpdateRect& r, const PixelBufferView& v) {
         return NcDecoder().decode(p.data(), p.size(), r, v);
     },
     [](int w, int h) { return DecoderTests::syntheticNcPayload(w, h, 5); }},
    {"ostrel2",
     [](const std::vector<uint8_t>& p, const UpdateRect& r, const PixelBufferView& v) {
         return VortaDecoder().decode(p.data(), p.size(), r, v) == 0;
     },
     [](int w, int h) { return DecoderTests::syntheticVortaStream(w, h, 5); }},
};

} // namespace

TEST(WordDecoders, padded_rows_a_byte_stride_apart_get_the_same_pixels)
{
    const UpdateRect rect{2, 1, 20, 10};
    for (const WordDecoder& d : kWordDecoders) {
        const std::vector<uint8_t> payload = d.stream(rect.width, rect.height);
        FrameBuffer packed(24, 12);
        FrameBuffer padded(24 + 3, 12); // three spare pixels after each row
        PixelBufferView paddedView = padded.view();
        paddedView.width = 24;
        ASSERT_TRUE(d.decode(payload, rect, packed.view())) << d.name;
        ASSERT_TRUE(d.decode(payload, rect, paddedView)) << d.name;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 27; ++x) {
                EXPECT_EQ(padded.at(x, y), x < 24 ? packed.at(x, y) : FrameBuffer::kUntouched)
                    << d.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(WordDecoders, refuse_views_they_cannot_write_whole_words_into)
{
    struct Case
    {
        const char* name;
        void (*spoil)(PixelBufferView& view);
    };
    const Case cases[] = {
        {"pixels_off_a_word",
         [](PixelBufferView& v) {
             v.pixels += 1;
             v.width -= 1;
         }},
        {"stride_off_a_word",
         [](PixelBufferView& v) {
             v.strideBytes -= 2;
             v.width -= 1;
         }},
        {"stride_below_width", [](PixelBufferView& v) { v.strideBytes -= 4; }},
        {"no_pixels", [](PixelBufferView& v) { v.pixels = nullptr; }},
        {"negative_height", [](PixelBufferView& v) { v.height = -1; }},
    };
    const UpdateRect rect{0, 0, 8, 8};
    for (const WordDecoder& d : kWordDecoders) {
        const std::vector<uint8_t> payload = d.stream(rect.width, rect.height);
        for (const Case& c : cases) {
            FrameBuffer frame(12, 10);
            PixelBufferView view = frame.view();
            c.spoil(view);
            EXPECT_FALSE(d.decode(payload, rect, view)) << d.name << " " << c.name;
            EXPECT_TRUE(frame.allUntouched()) << d.name << " " << c.name;
        }
    }
}
