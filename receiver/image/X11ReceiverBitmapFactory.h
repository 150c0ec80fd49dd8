#pragma once

#include "ReceiverBitmapFactory.h"


typedef struct _XDisplay Display;

namespace Utilities {

// Makes 32-bit X11 bitmaps. On a local display whose server has MIT-SHM: a
// shared-memory pixmap when the server offers them, else a shared-memory
// image; the pixels are then the very pages the server reads. Elsewhere a
// plain client-side image sent with XPutImage. Only that one variant is
// tried: when it cannot be made (shared-memory limits, a server that turns
// out not to share the memory, as a display forwarded from another host that
// still calls itself "localhost"), the answer is null, with one ERROR line.
class X11ReceiverBitmapFactory final : public ReceiverBitmapFactory
{
public:
    // Automatic: as above. PlainImageOnly: never shared memory.
    // SharedImageOnly: a shared-memory image where Automatic would make a
    // shared pixmap (for tests of the image variant on any server).
    enum class Mode
    {
        Automatic,
        PlainImageOnly,
        SharedImageOnly
    };
    enum class Kind { NotX11, MitShmPixmap, MitShmImage, PlainImage };

    // display null: the application's display (see applicationDisplay).
    explicit X11ReceiverBitmapFactory(Display* display = nullptr, Mode mode = Mode::Automatic);

    // Bits per pixel other than 32 and sides outside 1..16384 are refused.
    Bitmap* createBitmap(int width, int height, int bitsPerPixel) override;

    // The variant to try first: shared memory only for a local display whose
    // server has MIT-SHM (a pixmap when it offers shared pixmaps and the mode
    // is Automatic).
    static Kind chooseKind(Mode mode, bool localDisplay, bool mitShm, bool mitShmPixmaps);

    // Which X11 variant a bitmap is (NotX11 for one that is not an X11 bitmap).
    static Kind kindOf(const Bitmap* bitmap);

    // The display connection bitmaps use by default: the one set here, else
    // Qt's X11 connection when a GUI application runs on X11, else one
    // connection of our own to $DISPLAY opened on first use (null when none).
    static Display* applicationDisplay();
    // Called once at start-up or by tests; the caller keeps the connection open.
    static void setApplicationDisplay(Display* display);

private:
    Display* m_display;
    Mode m_mode;
};

} // namespace Utilities
