#pragma once
// Xlib types: include from .cpp files only, after every Qt header.

#include "Bitmap.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace Utilities {

// Base of the three X11 bitmaps: the display, the default visual of screen 0,
// the size in bytes and four graphics contexts made on the root window. Window
// blits go through the context of their raster operation to the concrete
// bitmap's doBltToWindow; bitmap blits are software blits. Takes no lock (see
// Bitmap); the display is the application's one connection, initialised for
// threads.
class X11Bitmap : public Bitmap
{
public:
    // Throws ZyrUtilities::Exception for bits per pixel other than 32 and sides
    // outside 1..16384.
    X11Bitmap(Display* display, int width, int height, int bitsPerPixel);
    ~X11Bitmap() override;

    void bltToWindow(unsigned long window, int srcX, int srcY, int dstX, int dstY, int width,
                     int height, BitmapRasterOp op) override;
    void bltToBitmap(Bitmap* destination, int srcX, int srcY, int dstX, int dstY, int width,
                     int height, BitmapRasterOp op) override;
    void bltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height) override;

    virtual void doBltToWindow(Display* display, unsigned long window, GC gc, int srcX, int srcY,
                               int dstX, int dstY, int width, int height) = 0;
    virtual void doBltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height) = 0;

    GC getWindowGC() const { return m_windowGC; }
    GC getCopyGC() const { return m_copyGC; }
    GC getAndGC() const { return m_andGC; }
    GC getXorGC() const { return m_xorGC; }
    GC createWindowGC(unsigned long drawable);
    GC createCopyGC(unsigned long drawable);
    GC createAndGC(unsigned long drawable);
    GC createXorGC(unsigned long drawable);

protected:
    // Cuts a window blit of an XImage to this bitmap's own width and height,
    // on the source side and on the destination side alike. True when nothing
    // is left.
    bool clipToImage(int& srcX, int& srcY, int& dstX, int& dstY, int& width, int& height) const;
    // The depth handed to X: 24 for 32 bits per pixel.
    int depth() const { return m_bitsPerPixel == 32 ? 24 : m_bitsPerPixel; }
    // Puts two patterns into pixel (0, 0), has the server read them back
    // through serverRead (trapping X errors), compares, and restores the pixel:
    // true when the server sees this process's memory.
    template <class ServerRead>
    bool probeSharing(ServerRead serverRead);
    // Reads pixel (0, 0) of drawable d over the connection.
    unsigned long readBackPixel(unsigned long drawable);

    Display* m_display;
    Visual* m_visual;
    int m_sizeInBytes = 0;
    GC m_windowGC = nullptr;
    GC m_copyGC = nullptr;
    GC m_andGC = nullptr;
    GC m_xorGC = nullptr;

private:
    GC makeGC(unsigned long drawable, unsigned long mask, XGCValues* values);
};

} // namespace Utilities
