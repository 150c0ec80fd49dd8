/*
 * Copies, combines, fills, outlines and blends rectangles directly in bitmap memory. Each
 * operation first clips its rectangle, then turns coordinates into addresses through Pixels, which
 * does no bounds check of its own. Two clippers serve this: clipCopy moves a source and a
 * destination together, while clipToBitmap trims a single rectangle. Their results have opposite
 * senses: true from clipCopy means nothing is left, true from clipToBitmap means something is.
 */
#include "BitmapUtilities.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Utilities {

namespace {

// Brings a 64-bit clipping result back into int range by pinning it to the nearest limit instead
// of letting it wrap.
int saturate(long long v)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

std::size_t pitchOf(const Bitmap* b)
{
    return static_cast<std::size_t>(b->getWidth()) * static_cast<std::size_t>(b->getBitsPerPixel() >> 3);
}

// Both coordinates must be non-negative, because the casts would turn a negative one into a huge
// offset. At 32 bits and width 100, pixel (3, 2) lies at 2 * 400 + 12 = 812.
std::size_t offsetOf(const Bitmap* b, int x, int y)
{
    return static_cast<std::size_t>(y) * pitchOf(b) +
           static_cast<std::size_t>(x) * static_cast<std::size_t>(b->getBitsPerPixel() >> 3);
}

// One bitmap's pixel memory, through the accessor that getBitmapBits hands
// out, held for as long as an operation writes or reads it.
class Pixels
{
public:
    explicit Pixels(const Bitmap* bitmap)
        : m_bitmap(bitmap), m_accessor(bitmap ? bitmap->getBitmapBits() : nullptr),
          m_base(m_accessor ? m_accessor->getBits() : nullptr)
    {}
    // A bitmap of pixels to work on.
    bool usable() const { return m_base && m_bitmap->getWidth() > 0 && m_bitmap->getHeight() > 0; }
    // Valid only for a usable bitmap and a point inside it, so callers clip first.
    unsigned char* at(int x, int y) const { return m_base + offsetOf(m_bitmap, x, y); }

private:
    // The declaration order matters: members are initialised in this order, and m_base is read
    // from m_accessor.
    const Bitmap* m_bitmap;
    std::shared_ptr<BitmapBits> m_accessor;
    unsigned char* m_base;
};

// Moves d towards s by a/255: 0 keeps d and 255 gives exactly s. The division drops the fraction,
// so d 100, s 200, a 128 adds 12800 / 255 = 50 and gives 150. The int arithmetic allows s to be
// below d.
unsigned char blendByte(unsigned char d, unsigned char s, int a)
{
    return static_cast<unsigned char>(d + (a * (static_cast<int>(s) - static_cast<int>(d))) / 255);
}

} // namespace

// Trims a copy to both bitmaps and returns true when no pixel remains. The arguments are rewritten
// in either case, so a caller must not use them as the original request afterwards.
bool BitmapUtilities::clipCopy(int& srcX, int& srcY, int& dstX, int& dstY, int& width, int& height,
                               int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    // 64-bit throughout: no sum or difference of two ints can overflow here.
    long long sx = srcX, sy = srcY, dx = dstX, dy = dstY, w = width, h = height;
    // Cutting the left or top of one side shifts the other by the same amount, so pixels keep
    // their partners. With srcX -5, dstX 10 and width 20, the copy becomes srcX 0, dstX 15 and
    // width 15. The later cuts for the destination only raise sx and sy, so they cannot make them
    // negative again.
    if (sx < 0) { w += sx; dx -= sx; sx = 0; }
    if (sy < 0) { h += sy; dy -= sy; sy = 0; }
    if (dx < 0) { w += dx; sx -= dx; dx = 0; }
    if (dy < 0) { h += dy; sy -= dy; dy = 0; }
    const bool empty = h <= 0 || w <= 0 || sx >= srcWidth || sy >= srcHeight || dx >= dstWidth ||
                       dy >= dstHeight;
    if (!empty) {
        // Both origins are now inside their bitmaps, so each remaining extent is at least 1.
        h = std::min({h, srcHeight - sy, dstHeight - dy});
        w = std::min({w, srcWidth - sx, dstWidth - dx});
    }
    srcX = saturate(sx); srcY = saturate(sy); dstX = saturate(dx); dstY = saturate(dy);
    width = saturate(w); height = saturate(h);
    return empty;
}

// Intersects the rectangle with the bitmap by its edges and returns false, with the arguments
// unchanged, when they do not meet. For x -10 and width 30 on a bitmap 100 wide, the edges are 0
// and 20, giving x 0 and width 20.
bool BitmapUtilities::clipToBitmap(const Bitmap* bitmap, int& x, int& y, int& width, int& height)
{
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
        return false;
    long long x0 = std::max<long long>(x, 0), y0 = std::max<long long>(y, 0);
    // Widening x before the addition keeps the right edge from overflowing int.
    long long x1 = std::min<long long>(static_cast<long long>(x) + width, bitmap->getWidth());
    long long y1 = std::min<long long>(static_cast<long long>(y) + height, bitmap->getHeight());
    if (x1 <= x0 || y1 <= y0)
        return false;
    x = static_cast<int>(x0); y = static_cast<int>(y0);
    width = static_cast<int>(x1 - x0); height = static_cast<int>(y1 - y0);
    return true;
}

void BitmapUtilities::bltBitmapToBitmap(const Bitmap* source, Bitmap* destination,
                                        Bitmap::BitmapRasterOp op, int srcX, int srcY, int dstX,
                                        int dstY, int width, int height)
{
    if (clipCopy(srcX, srcY, dstX, dstY, width, height, source->getWidth(), source->getHeight(),
                 destination->getWidth(), destination->getHeight()))
        return;
    // Counted in bytes here, whereas bpp in fillRect counts bits.
    const std::size_t bpp = static_cast<std::size_t>(source->getBitsPerPixel() >> 3);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bpp;
    const std::size_t copyBytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(destination->getBitsPerPixel() >> 3);
    const Pixels from(source), to(destination);
    const unsigned char* s = from.at(srcX, srcY);
    unsigned char* d = to.at(dstX, dstY);
    for (int row = 0; row < height; ++row, s += pitchOf(source), d += pitchOf(destination)) {
        switch (op) {
        case Bitmap::RasterCopy:
            // memcpy requires rows that do not overlap; copyRect is the one that handles moves
            // within a bitmap.
            std::memcpy(d, s, copyBytes);
            break;
        case Bitmap::RasterAnd:
        case Bitmap::RasterXor:
            if (bpp == 4) {
                for (int i = 0; i < width; ++i) {
                    std::uint32_t sp, dp;
                    // Going through memcpy avoids alignment and aliasing rules on the byte buffer.
                    std::memcpy(&sp, s + 4 * i, 4);
                    std::memcpy(&dp, d + 4 * i, 4);
                    dp = op == Bitmap::RasterAnd ? (dp & sp) : (dp ^ sp);
                    std::memcpy(d + 4 * i, &dp, 4);
                }
            } else {
                // AND and XOR act on each bit separately, so working byte by byte gives the same
                // result for any pixel size.
                for (std::size_t i = 0; i < rowBytes; ++i)
                    d[i] = op == Bitmap::RasterAnd ? (d[i] & s[i]) : (d[i] ^ s[i]);
            }
            break;
        case Bitmap::RasterPerPixelAlpha:
            for (int i = 0; i < width; ++i) {
                const unsigned char* sp = s + 4 * i;
                unsigned char* dp = d + 4 * i;
                // The source's fourth byte is its opacity. Only the three colour bytes are
                // blended, so the destination's fourth byte stays as it was.
                const int a = sp[3];
                for (int c = 0; c < 3; ++c)
                    dp[c] = blendByte(dp[c], sp[c], a);
            }
            break;
        default:
            return;
        }
    }
}

void BitmapUtilities::fillRect(Bitmap* bitmap, int x, int y, int width, int height, unsigned int pixel)
{
    const Pixels pixels(bitmap);
    if (!pixels.usable() || !clipToBitmap(bitmap, x, y, width, height))
        return;
    const int bpp = bitmap->getBitsPerPixel();
    for (int row = 0; row < height; ++row) {
        unsigned char* p = pixels.at(x, y + row);
        for (int i = 0; i < width; ++i) {
            if (bpp == 32) {
                const std::uint32_t v = pixel;
                std::memcpy(p + 4 * i, &v, 4);
            } else if (bpp == 16) {
                // Narrower depths keep the low bits of pixel: 0x12345678 is stored as 0x5678 at 16
                // bits and as 0x78 at 8.
                const std::uint16_t v = static_cast<std::uint16_t>(pixel);
                std::memcpy(p + 2 * i, &v, 2);
            } else if (bpp == 8) {
                p[i] = static_cast<unsigned char>(pixel);
            } else {
                return;
            }
        }
    }
}

// The outline follows the clipped rectangle, so a side that lay outside is drawn along the
// bitmap's edge. From x -10 and width 30, the left side appears at column 0.
void BitmapUtilities::outlineRect(Bitmap* bitmap, int x, int y, int width, int height,
                                  unsigned int pixel)
{
    const Pixels pixels(bitmap);
    if (!pixels.usable() || !clipToBitmap(bitmap, x, y, width, height))
        return;
    // 32-bit pixels, as every bitmap of the receiver has.
    auto put = [&pixels, pixel](int px, int py) {
        const std::uint32_t v = pixel;
        std::memcpy(pixels.at(px, py), &v, 4);
    };
    for (int row = 0; row < height; ++row) {
        if (row == 0 || row == height - 1) {
            for (int i = 0; i < width; ++i)
                put(x + i, y + row);
        } else {
            // Inner rows get just their two end pixels; at width 1 both writes hit the same pixel
            // harmlessly.
            put(x, y + row);
            put(x + width - 1, y + row);
        }
    }
}

void BitmapUtilities::blendRect(Bitmap* bitmap, int x, int y, int width, int height, float alpha,
                                unsigned char red, unsigned char green, unsigned char blue)
{
    const Pixels pixels(bitmap);
    if (!pixels.usable() || !clipToBitmap(bitmap, x, y, width, height))
        return;
    // The low 8 bits of the integer part. A product outside the int range (or
    // NaN) has no integer part to take: converting it is undefined, and it
    // blends nothing.
    const float scaled = alpha * 255.0f;
    // An alpha of 0.5 gives 127 and 1.0 gives 255. Above that the mask wraps rather than clamps:
    // 2.0 gives 510, which becomes 254.
    const int a = scaled > -2147483648.0f && scaled < 2147483648.0f ? static_cast<int>(scaled) & 0xff : 0;
    // Ordered as the bytes lie in memory for 0x00RRGGBB little-endian; the fourth byte is not
    // touched.
    const unsigned char colour[3] = {blue, green, red};
    for (int row = 0; row < height; ++row) {
        unsigned char* p = pixels.at(x, y + row);
        for (int i = 0; i < width; ++i, p += 4)
            for (int c = 0; c < 3; ++c)
                p[c] = blendByte(p[c], colour[c], a);
    }
}

void BitmapUtilities::copyRect(Bitmap* bitmap, int srcX, int srcY, int dstX, int dstY, int width,
                               int height)
{
    const Pixels pixels(bitmap);
    if (!pixels.usable())
        return;
    // The same bitmap supplies both limits. Clipping shifts source and destination equally, so the
    // comparison of dstY with srcY below still shows the direction of the move.
    if (clipCopy(srcX, srcY, dstX, dstY, width, height, bitmap->getWidth(), bitmap->getHeight(),
                 bitmap->getWidth(), bitmap->getHeight()))
        return;
    const std::size_t rowBytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(bitmap->getBitsPerPixel() >> 3);
    // Moving down must start at the last row: going from row 0 to row 1 top first would overwrite
    // row 1 before it had been copied. Moving up needs the reverse order, and memmove covers
    // sideways overlap within a row.
    if (dstY > srcY) {
        for (int i = height - 1; i >= 0; --i)
            std::memmove(pixels.at(dstX, dstY + i), pixels.at(srcX, srcY + i), rowBytes);
    } else {
        for (int i = 0; i < height; ++i)
            std::memmove(pixels.at(dstX, dstY + i), pixels.at(srcX, srcY + i), rowBytes);
    }
}

} // namespace Utilities
