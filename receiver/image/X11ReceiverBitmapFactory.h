#pragma once

#include "ReceiverBitmapFactory.h"

namespace Utilities {

// Makes the receiver's X11 bitmaps on the application's display connection
// (QX11Info::display()). On a local display whose server has MIT-SHM: a
// shared-memory pixmap when the server offers them, else a shared-memory
// image; the pixels are then the very pages the server reads. Elsewhere a
// plain client-side image sent with XPutImage. Only that one variant is
// tried: when it cannot be made (shared-memory limits, a server that turns
// out not to share the memory, as a display forwarded from another host that
// still calls itself "localhost"), the answer is null, with one ERROR line.
class X11ReceiverBitmapFactory final : public ReceiverBitmapFactory
{
public:
    // Bits per pixel other than 32 and sides outside 1..16384 are refused;
    // without an X11 application display there is no bitmap either.
    Bitmap* createBitmap(int width, int height, int bitsPerPixel) override;
};

} // namespace Utilities
