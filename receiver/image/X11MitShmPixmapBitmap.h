#pragma once
// Xlib types: include from .cpp files only, after every Qt header.

#include "X11Bitmap.h"

#include <X11/extensions/XShm.h>

namespace Utilities {

// A shared-memory Pixmap: the pixmap's pixels are the shared segment, so a
// paint is one server-side XCopyArea.
class X11MitShmPixmapBitmap final : public X11Bitmap
{
public:
    // Throws ZyrUtilities::Exception when the server offers no shared pixmaps,
    // the segment cannot be made or attached, or the server refuses the pixmap.
    X11MitShmPixmapBitmap(Display* display, int width, int height, int bitsPerPixel);
    ~X11MitShmPixmapBitmap() override;

    void doBltToWindow(Display* display, unsigned long window, GC gc, int srcX, int srcY, int dstX,
                       int dstY, int width, int height) override;
    void doBltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height) override;
    void* getBitmapHandle() const override { return reinterpret_cast<void*>(m_pixmap); }
    void* getBitmapDC() const override { return reinterpret_cast<void*>(m_pixmap); }

    // True when the server sees this process's memory (see
    // X11MitShmImageBitmap::sharesMemoryWithServer).
    bool sharesMemoryWithServer();

private:
    XShmSegmentInfo* m_info = nullptr;
    Pixmap m_pixmap = 0;
};

} // namespace Utilities
