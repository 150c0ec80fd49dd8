// The factory of the receiver's X11 bitmaps. Qt headers first: Xlib's macros
// clash with Qt's names.
#include <QGuiApplication>
#include <QX11Info>

#include "X11ReceiverBitmapFactory.h"

#include "Exception.h"
#include "Logger.h"
#include "X11ImageBitmap.h"
#include "X11MitShmImageBitmap.h"
#include "X11MitShmPixmapBitmap.h"
#include "X11Utilities.h"

#include <memory>

namespace Utilities {

namespace {

// A shared bitmap of the given kind, refused when the server turns out not to
// read the memory this process writes (a display of another machine that
// calls itself local would show whatever lies in its own memory).
template <class Shared>
Bitmap* makeShared(Display* display, int width, int height, int bitsPerPixel)
{
    auto bitmap = std::make_unique<Shared>(display, width, height, bitsPerPixel);
    if (!bitmap->sharesMemoryWithServer())
        throw ZyrUtilities::Exception("X11ReceiverBitmapFactory::createBitmap: the X server does "
                                      "not share memory with this process");
    return bitmap.release();
}

// The application's display connection; null without a GUI application on X11.
Display* applicationDisplay()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !QX11Info::isPlatformX11())
        return nullptr;
    return QX11Info::display();
}

} // namespace

Bitmap* X11ReceiverBitmapFactory::createBitmap(int width, int height, int bitsPerPixel)
{
    Display* display = applicationDisplay();
    if (!display) {
        ZLOG_ERROR("X11ReceiverBitmapFactory::createBitmap Failed to create bitmap: no X display");
        return nullptr;
    }
    // One variant only: a failed shared bitmap is no bitmap (no plain image
    // instead), with one line saying why.
    try {
        if (X11Utilities::isLocalDisplay(display) && X11Utilities::isMitShmExt(display)) {
            if (X11Utilities::isMitShmPixmap(display))
                return makeShared<X11MitShmPixmapBitmap>(display, width, height, bitsPerPixel);
            return makeShared<X11MitShmImageBitmap>(display, width, height, bitsPerPixel);
        }
        return new X11ImageBitmap(display, width, height, bitsPerPixel);
    } catch (const ZyrUtilities::Exception& e) {
        ZLOG_ERROR("X11ReceiverBitmapFactory::createBitmap Failed to create bitmap: " << e.what());
        return nullptr;
    }
}

Bitmap* ReceiverBitmapFactory::createReceiverBitmap(int width, int height, int bitsPerPixel)
{
    X11ReceiverBitmapFactory factory;
    return factory.createBitmap(width, height, bitsPerPixel);
}

} // namespace Utilities
