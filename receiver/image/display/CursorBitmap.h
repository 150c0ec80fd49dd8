#pragma once

#include "Bitmap.h"

namespace Utilities {

// The AND or the XOR image of the current cursor: a plain width x height
// 32-bit bitmap in memory that can only be read (getBitmapBits) and blitted
// onto another bitmap; it is never shown by itself. Owned by the cursor
// factory; used on the GUI thread under the display model's mutex.
class CursorBitmap final : public Bitmap
{
public:
    // A new array of width x height 32-bit pixels, not initialised (the
    // factory has checked the size).
    CursorBitmap(int width, int height);
    ~CursorBitmap() override;

    void bltToWindow(unsigned long, int, int, int, int, int, int, BitmapRasterOp) override {}
    void bltToBitmap(Bitmap* destination, int srcX, int srcY, int dstX, int dstY, int width,
                     int height, BitmapRasterOp op) override;
    void bltFromDisplay(int, int, int, int, int, int) override {}
    void* getBitmapHandle() const override { return nullptr; }
    void* getBitmapDC() const override { return nullptr; }
};

} // namespace Utilities
