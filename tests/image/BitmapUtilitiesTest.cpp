/*
 * Checks the bitmap drawing helpers by running them on small in-memory bitmaps and reading single
 * pixels back through two helpers that address the raw 32-bit pixel bytes. Parameterized cases
 * cover clipping, raster operations and overlapping moves; plain tests cover fills, outlines,
 * blends, size limits and processor feature flags. Many checks use extents that reach past an edge
 * or near INT_MAX, where an unclipped sum of position and size would overflow. Several tests
 * expect untouched pixels to read 0, so they rely on a new bitmap starting zeroed.
 */
#include "Bitmap.h"
#include "BitmapUtilities.h"
#include "Cpuid.h"
#include "MemoryBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using Utilities::Bitmap;
using Utilities::BitmapUtilities;
using TestSupport::MemoryBitmap;

namespace {

// Rows are taken as packed, 4 bytes per pixel with no padding, so in an 8-wide bitmap (7, 3)
// starts at byte (3 * 8 + 7) * 4 = 124. Nothing checks the range, so callers must pass coordinates
// inside the bitmap.
std::uint32_t pixel(const Bitmap& b, int x, int y)
{
    std::uint32_t v;
    std::memcpy(
        &v, b.getBitmapBits()->getBits() + (static_cast<std::size_t>(y) * b.getWidth() + x) * 4, 4);
    return v;
}

void setPixel(Bitmap& b, int x, int y, std::uint32_t v)
{
    std::memcpy(b.getBitmapBits()->getBits() + (static_cast<std::size_t>(y) * b.getWidth() + x) * 4,
                &v, 4);
}

// Every pixel numbered by its position, so a misplaced copy shows.
void number(Bitmap& b)
{
    // The numbers stay unique only while the width is at most 1000; pixel (7, 3) holds 3007.
    for (int y = 0; y < b.getHeight(); ++y)
        for (int x = 0; x < b.getWidth(); ++x)
            setPixel(b, x, y, static_cast<std::uint32_t>(y * 1000 + x));
}

struct ClipCase {
    int sx, sy, dx, dy, w, h;            // in
    bool empty;
    int esx, esy, edx, edy, ew, eh;      // out (when not empty)
};

class ClipCopy : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipCopy, clips_against_both_bitmaps)
{
    const ClipCase c = GetParam();
    int sx = c.sx, sy = c.sy, dx = c.dx, dy = c.dy, w = c.w, h = c.h;
    // The call adjusts the six values in place, hence the local copies, and returns true when
    // nothing is left to copy. Both bitmaps are given as 640 x 480.
    EXPECT_EQ(c.empty, BitmapUtilities::clipCopy(sx, sy, dx, dy, w, h, 640, 480, 640, 480));
    if (!c.empty) {
        EXPECT_EQ(c.esx, sx); EXPECT_EQ(c.esy, sy); EXPECT_EQ(c.edx, dx);
        EXPECT_EQ(c.edy, dy); EXPECT_EQ(c.ew, w); EXPECT_EQ(c.eh, h);
    }
}

// In the first case the source starts 10 columns left of its bitmap, so both origins move right by
// 10 and the width falls from 100 to 90. In the last, the source origin 5, 5 leaves 640 - 5 = 635
// columns and 480 - 5 = 475 rows.
INSTANTIATE_TEST_SUITE_P(Cases, ClipCopy, ::testing::Values(
    ClipCase{-10, 0, 0, 0, 100, 100, false, 0, 0, 10, 0, 90, 100},
    ClipCase{0, 0, 600, 0, 100, 10, false, 0, 0, 600, 0, 40, 10},
    ClipCase{0, 0, 0, -5, 10, 10, false, 0, 5, 0, 0, 10, 5},
    ClipCase{640, 0, 0, 0, 10, 10, true, 0, 0, 0, 0, 0, 0},
    ClipCase{0, 0, 0, 0, 0, 10, true, 0, 0, 0, 0, 0, 0},
    ClipCase{0, 0, 0, 0, -4, 10, true, 0, 0, 0, 0, 0, 0},
    ClipCase{INT_MIN, 0, INT_MAX, 0, INT_MAX, 10, true, 0, 0, 0, 0, 0, 0},
    ClipCase{0, 0, INT_MAX - 5, 0, INT_MAX, 10, true, 0, 0, 0, 0, 0, 0},
    ClipCase{5, 5, 0, 0, INT_MAX, INT_MAX, false, 5, 5, 0, 0, 635, 475}));

struct RopCase {
    Bitmap::BitmapRasterOp op;
    std::uint32_t dst, src, expected;
};

class Raster : public ::testing::TestWithParam<RopCase> {};

TEST_P(Raster, combines_one_pixel)
{
    const RopCase c = GetParam();
    MemoryBitmap src(2, 2), dst(2, 2);
    setPixel(src, 0, 0, c.src);
    setPixel(dst, 1, 1, c.dst);
    // Asks for 5 x 5, but from (1, 1) only one pixel of the 2 x 2 destination remains, so the blit
    // must clip as well as combine.
    BitmapUtilities::bltBitmapToBitmap(&src, &dst, c.op, 0, 0, 1, 1, 5, 5);
    EXPECT_EQ(c.expected, pixel(dst, 1, 1));
}

// Bytes are written low first: 0xAARRGGBB reads byte 0 = BB.
INSTANTIATE_TEST_SUITE_P(Cases, Raster, ::testing::Values(
    RopCase{Bitmap::RasterCopy, 0x11223344u, 0x00abcdefu, 0x00abcdefu},
    RopCase{Bitmap::RasterAnd, 0x00ff00ffu, 0x0000ffffu, 0x000000ffu},
    RopCase{Bitmap::RasterXor, 0x12345678u, 0x12345678u, 0u},
    // alpha 1: 200 + (1 x -100) / 255 stays 200
    RopCase{Bitmap::RasterPerPixelAlpha, 0x00c8c8c8u, 0x01646464u, 0x00c8c8c8u},
    // alpha 128: 0 -> 128 toward 255, 255 -> 127 toward 0; byte 3 kept
    RopCase{Bitmap::RasterPerPixelAlpha, 0x7700ff00u, 0x80ff00ffu, 0x77807f80u},
    RopCase{Bitmap::RasterPerPixelAlpha, 0x00102030u, 0xffa0b0c0u, 0x00a0b0c0u},
    RopCase{static_cast<Bitmap::BitmapRasterOp>(9), 0x00102030u, 0x00ffffffu, 0x00102030u}));

TEST(BitmapUtilities, fill_outline_and_blend_cut_at_every_edge)
{
    MemoryBitmap b(8, 4);
    BitmapUtilities::fillRect(&b, -5, 0, 7, 1, 0xffu);  // columns 0 and 1 only
    EXPECT_EQ(0xffu, pixel(b, 0, 0));
    EXPECT_EQ(0xffu, pixel(b, 1, 0));
    EXPECT_EQ(0u, pixel(b, 2, 0));
    BitmapUtilities::fillRect(&b, 8, 0, 4, 4, 0xeeu);  // x == width: nothing
    // Only columns 6 and 7 of row 3 lie inside; adding the origin to INT_MAX as an int would
    // overflow.
    BitmapUtilities::fillRect(&b, 6, 3, INT_MAX, INT_MAX, 0x7u);
    EXPECT_EQ(0x7u, pixel(b, 7, 3));
    EXPECT_EQ(0u, pixel(b, 5, 3));

    MemoryBitmap o(5, 5);
    BitmapUtilities::outlineRect(&o, 0, 0, 5, 5, 1);
    EXPECT_EQ(1u, pixel(o, 4, 4));
    EXPECT_EQ(1u, pixel(o, 0, 2));
    EXPECT_EQ(1u, pixel(o, 4, 2));
    EXPECT_EQ(0u, pixel(o, 2, 2));

    MemoryBitmap g(2, 1);
    setPixel(g, 0, 0, 0xaac8c8c8u);
    BitmapUtilities::blendRect(&g, 0, 0, 1, 1, 0.5f, 255, 0, 0);
    // factor 127: red 200 -> 227, green and blue 200 -> 101, byte 3 kept
    EXPECT_EQ(0xaae36565u, pixel(g, 0, 0));
    // Alpha 1.0 gives factor 255, which replaces the colour exactly; byte 3 keeps its initial 0.
    BitmapUtilities::blendRect(&g, 1, 0, 1, 1, 1.0f, 1, 2, 3);
    EXPECT_EQ(0x00010203u, pixel(g, 1, 0));
}

// The blend factor is the low 8 bits of the integer part of alpha x 255: 0.5
// gives 127, 2.0 gives 254 (510), -0.5 gives 129 (-127). A product outside the
// int range has no integer part and blends nothing.
TEST(BitmapUtilities, blend_factor_is_the_low_byte_of_alpha_times_255)
{
    struct Case {
        float alpha;
        std::uint32_t expected;
    };
    const Case cases[] = {{1.0f, 0x00ffffffu},  {0.5f, 0x007f7f7fu}, {2.0f, 0x00fefefeu},
                          {-0.5f, 0x00818181u}, {0.0f, 0u},          {1e12f, 0u},
                          {std::numeric_limits<float>::quiet_NaN(), 0u}};
    for (const Case& c : cases) {
        MemoryBitmap b(1, 1);
        // Blending white over a zero pixel makes each colour byte equal the factor itself, so the
        // expected values show it directly.
        BitmapUtilities::blendRect(&b, 0, 0, 1, 1, c.alpha, 255, 255, 255);
        EXPECT_EQ(c.expected, pixel(b, 0, 0)) << c.alpha;
    }
}

// With one row or column the opposite edges coincide, and with two rows there is no interior, so
// the whole rectangle must be filled and nothing beside it.
TEST(BitmapUtilities, outline_of_one_and_two_rows_and_one_column)
{
    MemoryBitmap one(4, 3);
    BitmapUtilities::outlineRect(&one, 0, 1, 4, 1, 9);
    MemoryBitmap two(4, 3);
    BitmapUtilities::outlineRect(&two, 0, 0, 4, 2, 9);
    MemoryBitmap column(4, 3);
    BitmapUtilities::outlineRect(&column, 2, 0, 1, 3, 9);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(y == 1 ? 9u : 0u, pixel(one, x, y)) << x << "," << y;
            EXPECT_EQ(y < 2 ? 9u : 0u, pixel(two, x, y)) << x << "," << y;
            EXPECT_EQ(x == 2 ? 9u : 0u, pixel(column, x, y)) << x << "," << y;
        }
}

// A blit from one part of a bitmap onto another part of the same bitmap
// combines them like any other.
TEST(BitmapUtilities, blits_within_one_bitmap)
{
    MemoryBitmap b(4, 1);
    setPixel(b, 0, 0, 0x00ff00ffu);
    setPixel(b, 2, 0, 0x0000ffffu);
    BitmapUtilities::bltBitmapToBitmap(&b, &b, Bitmap::RasterAnd, 0, 0, 2, 0, 1, 1);
    EXPECT_EQ(0x000000ffu, pixel(b, 2, 0));
    // Pixel 0 was only read by the blit above, so it still holds its first value.
    BitmapUtilities::bltBitmapToBitmap(&b, &b, Bitmap::RasterCopy, 0, 0, 3, 0, 1, 1);
    EXPECT_EQ(0x00ff00ffu, pixel(b, 3, 0));
}

struct MoveCase {
    int sx, sy, dx, dy, w, h;
};

class CopyRect : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CopyRect, overlapping_moves_copy_the_area_as_it_was)
{
    const MoveCase c = GetParam();
    // The second bitmap is never moved, so expected values come from the original pixels even
    // where source and destination overlap.
    MemoryBitmap b(16, 12), before(16, 12);
    number(b);
    number(before);
    BitmapUtilities::copyRect(&b, c.sx, c.sy, c.dx, c.dy, c.w, c.h);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= c.dx && x < c.dx + c.w && y >= c.dy && y < c.dy + c.h;
            // A pixel inside the destination maps back to its source: for the move from (2, 2) to
            // (4, 5), pixel (4, 5) must hold 2002.
            const std::uint32_t want =
                inside ? pixel(before, x - c.dx + c.sx, y - c.dy + c.sy) : pixel(before, x, y);
            ASSERT_EQ(want, pixel(b, x, y)) << x << "," << y;
        }
}

// The moves go down, up, right, left and both diagonals. Moving down by one row, a copy running
// top to bottom would spread row 0 over every row below it.
INSTANTIATE_TEST_SUITE_P(Cases, CopyRect, ::testing::Values(
    MoveCase{0, 0, 0, 1, 16, 11}, MoveCase{0, 1, 0, 0, 16, 11}, MoveCase{0, 0, 1, 0, 15, 12},
    MoveCase{1, 0, 0, 0, 15, 12}, MoveCase{2, 2, 4, 5, 8, 6}, MoveCase{4, 5, 2, 2, 8, 6}));

TEST(BitmapUtilities, copy_rect_clips_instead_of_leaving_the_bitmap)
{
    MemoryBitmap b(8, 8);
    number(b);
    BitmapUtilities::copyRect(&b, 0, 0, 6, 6, 100, 100);  // only a 2 x 2 lands
    EXPECT_EQ(0u, pixel(b, 6, 6));
    EXPECT_EQ(1001u, pixel(b, 7, 7));
    // The destination lies far outside, so nothing may change, even though the coordinates are at
    // the int limits.
    BitmapUtilities::copyRect(&b, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    EXPECT_EQ(1001u, pixel(b, 7, 7));
}

TEST(Cpuid, reports_no_mmx_and_sse2_on_x86_64)
{
    Cpuid cpu;
    EXPECT_FALSE(cpu.isMmxSupported());
#if defined(__x86_64__)
    // SSE and SSE2 are part of the x86-64 baseline, so these hold on every such machine; elsewhere
    // only the MMX answer is checked.
    EXPECT_TRUE(cpu.isSseSupported());
    EXPECT_TRUE(cpu.isSse2Supported());
    EXPECT_NE(0u, cpu.getCpuFeatures() & (1u << 26));
#endif
}

TEST(Bitmap, sizes_outside_the_limits_are_refused_and_accessors_agree)
{
    // A zero or negative side is refused as well as one too large, and the exception type is left
    // open.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 1}, {1, -1}, {16385, 1}, {INT_MAX, INT_MAX}})
        EXPECT_ANY_THROW(MemoryBitmap(w, h)) << w << "x" << h;
    MemoryBitmap b(1024, 768);
    EXPECT_EQ(32, b.getBitsPerPixel());
    // The pixel helpers index rows by width, which is right only while the stride equals it.
    EXPECT_EQ(b.getWidth(), b.getPixelStride());
    EXPECT_EQ(b.getBitmapBits()->getBits(), b.getBitmapBits()->getBits());
}

} // namespace
