#pragma once

#include <cstddef>
#include <memory>

namespace Utilities {

class Bitmap;
struct _Region;

// Read access to one bitmap's pixel memory. The pointer stays valid for the
// life of the bitmap; destroying the accessor releases nothing.
class BitmapBits
{
public:
    explicit BitmapBits(const Bitmap& bitmap) : m_bitmap(bitmap) {}
    virtual ~BitmapBits() = default;
    BitmapBits(const BitmapBits&) = delete;
    BitmapBits& operator=(const BitmapBits&) = delete;

    virtual unsigned char* getBits() const;

private:
    const Bitmap& m_bitmap;
};

// A picture in memory: rows of pixels, top row first, no gap between rows
// (32 bits per pixel, 0x00RRGGBB little-endian, for every bitmap we make),
// plus blits to an X window, to another bitmap and from the screen.
// Takes no lock: the owner serialises all use of one bitmap (the display model
// guards its frame buffer with its recursive mutex). The concrete class owns
// the pixel memory.
class Bitmap
{
public:
    enum BitmapRasterOp : int {
        RasterCopy = 0,
        RasterAnd = 1,
        RasterXor = 2,
        RasterPerPixelAlpha = 3,
    };

    virtual ~Bitmap() = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    virtual void bltToWindow(unsigned long window, int srcX, int srcY, int dstX, int dstY, int width,
                             int height, BitmapRasterOp op) = 0;
    virtual void bltToBitmap(Bitmap* destination, int srcX, int srcY, int dstX, int dstY, int width,
                             int height, BitmapRasterOp op) = 0;
    virtual void bltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height) = 0;
    // Kept for the interface; no bitmap reads regions from the screen.
    virtual void bltRegionFromDisplay(_Region*) {}
    // The X object (image pointer or pixmap id); 0 for a bitmap without one.
    virtual void* getBitmapHandle() const = 0;
    virtual void* getBitmapDC() const = 0;
    virtual int getWidth() const { return m_width; }
    virtual int getHeight() const { return m_height; }
    virtual int getBitsPerPixel() const { return m_bitsPerPixel; }
    virtual std::shared_ptr<BitmapBits> getBitmapBits() const;
    virtual int getPixelStride() const { return m_width; }

protected:
    friend class BitmapBits;

    Bitmap(int width, int height, int bitsPerPixel)
        : m_width(width), m_height(height), m_bitsPerPixel(bitsPerPixel)
    {
    }

    int m_width;
    int m_height;
    int m_bitsPerPixel;
    unsigned char* m_bits = nullptr;
};

// Size limits of every bitmap: each side 1 to 16384 pixels, 8, 16 or 32 bits
// per pixel. Answers the byte size in `bytes` when the size is acceptable.
bool bitmapSizeAcceptable(int width, int height, int bitsPerPixel, std::size_t& bytes);
constexpr int kMaxBitmapSide = 16384;

} // namespace Utilities
