#pragma once
// Xlib types: include from .cpp files only, after every Qt header.

#include "X11Bitmap.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace Utilities {

// A shared-memory XImage: the server reads the pixels from the shared segment
// on XShmPutImage, without sending them over the connection.
class X11MitShmImageBitmap final : public X11Bitmap
{
public:
    // Throws ZyrUtilities::Exception when the server has no MIT-SHM, the
    // segment cannot be made or attached, or the image cannot be made.
    X11MitShmImageBitmap(Display* display, int width, int height, int bitsPerPixel);
    ~X11MitShmImageBitmap() override;

    void doBltToWindow(Display* display, unsigned long window, GC gc, int srcX, int srcY, int dstX,
                       int dstY, int width, int height) override;
    void doBltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height) override;
    void* getBitmapHandle() const override { return m_image; }
    void* getBitmapDC() const override { return m_image; }

    // Writes test pixels and has the server read them back: true when the
    // server sees this process's memory (not so for a server of another machine
    // that calls itself local).
    bool sharesMemoryWithServer();

private:
    XShmSegmentInfo* m_info = nullptr;
    XImage* m_image = nullptr;
};

} // namespace Utilities
