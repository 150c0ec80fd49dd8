#pragma once
// Xlib types: include from .cpp files only, after every Qt header.

#include "X11Bitmap.h"

#include <X11/Xutil.h>

namespace Utilities {

// A client-side XImage in heap memory, sent over the connection with
// XPutImage: the variant for a server on another machine.
class X11ImageBitmap final : public X11Bitmap
{
public:
    // Throws ZyrUtilities::Exception when the memory or the image cannot be made.
    X11ImageBitmap(Display* display, int width, int height, int bitsPerPixel);
    ~X11ImageBitmap() override;

    void doBltToWindow(Display* display, unsigned long window, GC gc, int srcX, int srcY, int dstX,
                       int dstY, int width, int height) override;
    void doBltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height) override;
    void* getBitmapHandle() const override { return m_image; }
    void* getBitmapDC() const override { return m_image; }

private:
    XImage* m_image = nullptr;
};

} // namespace Utilities
