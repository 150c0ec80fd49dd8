/*
 * Makes X cursors on the server by two routes: a pair of 1-bit planes with two colours through the
 * core protocol, or premultiplied ARGB pixels through the RENDER extension. Both check their
 * arguments before creating anything, upload the pixels from a client-side XImage into temporary
 * pixmaps, build the cursor from those and free the temporaries. No state is kept between calls,
 * and a returned cursor id is the caller's to free.
 */
#include "XCursorBuilder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <vector>

namespace Cursors {

namespace {

// The hot spot must lie on a pixel of the shape, since X refuses a cursor whose hot spot is
// outside it: at width 32, hotX may be 0 to 31.
bool validArea(int width, int height, int hotX, int hotY)
{
    return width > 0 && height > 0 && hotX >= 0 && hotY >= 0 && hotX < width && hotY < height;
}

// A depth-1 pixmap holding the bits (caller frees it).
Pixmap bitmapPixmap(Display* display, const unsigned char* bits, int width, int height,
                    int bytesPerRow, bool lsbFirst)
{
    Window root = DefaultRootWindow(display);
    Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 1);
    // XYPixmap of depth 1: the bits go into the plane as they are (XYBitmap
    // would map them through the GC's colours).
    XImage* image = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 1,
                                 XYPixmap, 0, const_cast<char*>(reinterpret_cast<const char*>(bits)),
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 8,
                                 bytesPerRow);
    if (!image) {
        XFreePixmap(display, pixmap);
        return 0;
    }
    // XCreateImage filled in the display's own bit layout, so the caller's replaces it. With 8-bit
    // units, byte 0x01 sets the leftmost of its eight pixels when lsbFirst, otherwise the
    // rightmost.
    image->bitmap_bit_order = lsbFirst ? LSBFirst : MSBFirst;
    image->bitmap_unit = 8;
    image->byte_order = lsbFirst ? LSBFirst : MSBFirst;
    // A GC works only with drawables of its own depth, so this one is made for the depth-1 pixmap.
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XFreeGC(display, gc);
    image->data = nullptr; // the bytes are the caller's
    XDestroyImage(image);
    return pixmap;
}

XColor toXColor(XCursorBuilder::Colour c)
{
    XColor x = {};
    x.red = c.red;
    x.green = c.green;
    x.blue = c.blue;
    x.flags = DoRed | DoGreen | DoBlue;
    return x;
}

} // namespace

unsigned long XCursorBuilder::pixmapCursor(_XDisplay* display, const unsigned char* source,
                                           const unsigned char* mask, int width, int height,
                                           int bytesPerRow, bool lsbFirst, Colour foreground,
                                           Colour background, int hotX, int hotY)
{
    // A row takes its width rounded up to whole bytes: 17 pixels need (17 + 7) / 8 = 3. Source and
    // mask must each hold height * bytesPerRow bytes.
    if (!display || !source || !mask || !validArea(width, height, hotX, hotY) ||
        bytesPerRow < (width + 7) / 8)
        return 0;
    Pixmap sourcePixmap = bitmapPixmap(display, source, width, height, bytesPerRow, lsbFirst);
    Pixmap maskPixmap = bitmapPixmap(display, mask, width, height, bytesPerRow, lsbFirst);
    Cursor cursor = 0;
    if (sourcePixmap && maskPixmap) {
        XColor fg = toXColor(foreground);
        XColor bg = toXColor(background);
        cursor = XCreatePixmapCursor(display, sourcePixmap, maskPixmap, &fg, &bg,
                                     static_cast<unsigned>(hotX), static_cast<unsigned>(hotY));
    }
    // Either pixmap may have failed alone, so each is tested; the cursor does not need them once
    // created.
    if (sourcePixmap)
        XFreePixmap(display, sourcePixmap);
    if (maskPixmap)
        XFreePixmap(display, maskPixmap);
    // Waits for the server to process the requests, so that X errors from them are reported before
    // returning; False keeps queued events.
    XSync(display, False);
    return cursor;
}

bool XCursorBuilder::hasRender(_XDisplay* display)
{
    int event = 0, error = 0;
    if (!display || !XRenderQueryExtension(display, &event, &error))
        return false;
    return XRenderFindStandardFormat(display, PictStandardARGB32) != nullptr;
}

unsigned long XCursorBuilder::argbCursor(_XDisplay* display, const uint32_t* pixels, int width,
                                         int height, int hotX, int hotY)
{
    // hasRender also rejects a null display and ensures the format lookup below succeeds.
    if (!pixels || !validArea(width, height, hotX, hotY) || !hasRender(display))
        return 0;
    XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardARGB32);
    Window root = DefaultRootWindow(display);
    // Depth 32 matches the ARGB32 format; a picture of another depth would be refused.
    Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 32);
    // The image in the client's byte order, 32 bits a pixel, rows packed.
    std::vector<uint32_t> copy(pixels, pixels + static_cast<size_t>(width) * height);
    XImage* image = XCreateImage(display, nullptr, 32, ZPixmap, 0,
                                 reinterpret_cast<char*>(copy.data()),
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                                 width * 4);
    Cursor cursor = 0;
    if (image) {
        // The first byte of a 16-bit 1 is 1 only on a little-endian host.
        const uint16_t probe = 1;
        image->byte_order = *reinterpret_cast<const unsigned char*>(&probe) ? LSBFirst : MSBFirst;
        GC gc = XCreateGC(display, pixmap, 0, nullptr);
        XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
        XFreeGC(display, gc);
        // XDestroyImage would otherwise free memory that the vector owns.
        image->data = nullptr;
        XDestroyImage(image);
        Picture picture = XRenderCreatePicture(display, pixmap, format, 0, nullptr);
        cursor = XRenderCreateCursor(display, picture, static_cast<unsigned>(hotX),
                                     static_cast<unsigned>(hotY));
        XRenderFreePicture(display, picture);
    }
    XFreePixmap(display, pixmap);
    XSync(display, False);
    return cursor;
}

} // namespace Cursors
