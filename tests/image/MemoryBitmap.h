#pragma once

#include "Bitmap.h"
#include "BitmapUtilities.h"

#include <cstdlib>
#include <stdexcept>

namespace TestSupport {

// A bitmap in plain heap memory, without any X object, for tests and
// benchmarks whose frame buffers never reach the screen. Window and screen
// blits do nothing; bitmap blits are the receiver's software blits.
class MemoryBitmap final : public Utilities::Bitmap
{
public:
    // Throws std::invalid_argument for a size outside the bitmap limits.
    MemoryBitmap(int width, int height, int bitsPerPixel = 32) : Bitmap(width, height, bitsPerPixel)
    {
        std::size_t bytes = 0;
        if (!Utilities::bitmapSizeAcceptable(width, height, bitsPerPixel, bytes))
            throw std::invalid_argument("MemoryBitmap: unsupported size");
        m_bits = static_cast<unsigned char*>(std::calloc(bytes, 1));
        if (!m_bits)
            throw std::bad_alloc();
    }
    ~MemoryBitmap() override { std::free(m_bits); }

    void bltToWindow(unsigned long, int, int, int, int, int, int, BitmapRasterOp) override {}
    void bltToBitmap(Bitmap* destination, int srcX, int srcY, int dstX, int dstY, int width,
                     int height, BitmapRasterOp op) override
    {
        Utilities::BitmapUtilities::bltBitmapToBitmap(this, destination, op, srcX, srcY, dstX,
                                                      dstY, width, height);
    }
    void bltFromDisplay(int, int, int, int, int, int) override {}
    void* getBitmapHandle() const override { return nullptr; }
    void* getBitmapDC() const override { return nullptr; }
};

} // namespace TestSupport
