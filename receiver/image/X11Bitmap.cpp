// The three X11 bitmaps (a shared-memory pixmap, a shared-memory image and a
// plain client-side image) and their base. The rest of the receiver sees
// Utilities::Bitmap; the factory chooses among them.

#include "X11Bitmap.h"
#include "X11ImageBitmap.h"
#include "X11MitShmImageBitmap.h"
#include "X11MitShmPixmapBitmap.h"

#include "BitmapUtilities.h"
#include "Exception.h"
#include "Logger.h"
#include "X11Utilities.h"
#include "XErrorTrap.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace Utilities {

namespace {

// A private segment of size bytes, attached by this process and by the server.
// The attach is synchronised under an error trap: a server that cannot reach
// the segment (it runs elsewhere) gives an exception, not a dead process.
XShmSegmentInfo* allocateAndAttachShm(Display* display, unsigned long size)
{
    XErrorTrap trap(display);
    XShmSegmentInfo* info = nullptr;
    // X errors arrive later than the request that caused them, so success is known only after
    // finish(). By then info is set and can be used for the cleanup.
    trap.run([&] { info = Utilities::X11Utilities::allocateAndAttachShm<XShmSegmentInfo>(display, size); });
    if (const int error = trap.finish()) {
        // The server never attached, so only this process's side is undone. The segment is not yet
        // marked for removal at this point; without IPC_RMID it would outlive the process.
        shmdt(info->shmaddr);
        shmctl(info->shmid, IPC_RMID, nullptr);
        std::free(info);
        throw ZyrUtilities::Exception("allocateAndAttachShm: XShmAttach failed: X error " +
                                      std::to_string(error));
    }
    // The caller owns the result and still has to mark the segment for removal.
    return info;
}

// For constructors that fail after the attach. Their callers have already marked the segment, so
// it disappears once both sides have detached.
void releaseShm(Display* display, XShmSegmentInfo* info)
{
    if (!info)
        return;
    XShmDetach(display, info);
    shmdt(info->shmaddr);
    std::free(info);
}

} // namespace

// ---- X11Bitmap ---------------------------------------------------------------

X11Bitmap::X11Bitmap(Display* display, int width, int height, int bitsPerPixel)
    : Bitmap(width, height, bitsPerPixel), m_display(display),
      m_visual(XDefaultVisual(display, 0))
{
    std::size_t bytes = 0;
    // Checked before any GC exists: a constructor that throws gets no destructor call, so nothing
    // may need freeing yet.
    if (bitsPerPixel != 32 || !bitmapSizeAcceptable(width, height, bitsPerPixel, bytes))
        throw ZyrUtilities::Exception("X11Bitmap::X11Bitmap: unsupported size " +
                                      std::to_string(width) + "x" + std::to_string(height) +
                                      "x" + std::to_string(bitsPerPixel));
    m_sizeInBytes = static_cast<int>(bytes);
    // A GC works with drawables of the same root and depth as the one it was made for, so GCs made
    // on the root also serve windows and pixmaps of the default depth.
    const Drawable root = XDefaultRootWindow(display);
    createWindowGC(root);
    createCopyGC(root);
    createAndGC(root);
    createXorGC(root);
}

X11Bitmap::~X11Bitmap()
{
    for (GC gc : {m_windowGC, m_copyGC, m_andGC, m_xorGC})
        if (gc)
            XFreeGC(m_display, gc);
    // The base destructor runs last, so this also sends the requests that the derived destructors
    // queued. It does not wait for the server.
    XFlush(m_display);
}

void X11Bitmap::bltToWindow(unsigned long window, int srcX, int srcY, int dstX, int dstY, int width,
                            int height, BitmapRasterOp op)
{
    // The raster operation lives in the GC: this method only selects one, and the derived class's
    // doBltToWindow draws with it. Unsupported operations are logged and draw nothing.
    GC gc = nullptr;
    switch (op) {
    case RasterCopy: gc = m_windowGC; break;
    case RasterAnd: gc = m_andGC; break;
    case RasterXor: gc = m_xorGC; break;
    case RasterPerPixelAlpha:
        ZLOG_ERROR("X11Bitmap::bltToWindow: Per pixel alpha not supported.");
        return;
    default:
        ZLOG_ERROR("X11Bitmap::bltToWindow Unrecognized raster operation.");
        return;
    }
    doBltToWindow(m_display, window, gc, srcX, srcY, dstX, dstY, width, height);
}

void X11Bitmap::bltToBitmap(Bitmap* destination, int srcX, int srcY, int dstX, int dstY, int width,
                            int height, BitmapRasterOp op)
{
    BitmapUtilities::bltBitmapToBitmap(this, destination, op, srcX, srcY, dstX, dstY, width, height);
}

void X11Bitmap::bltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height)
{
    // Cut to the root window and to this bitmap: a request outside either
    // is an X error, which would end the process.
    const int rootWidth = XDisplayWidth(m_display, XDefaultScreen(m_display));
    const int rootHeight = XDisplayHeight(m_display, XDefaultScreen(m_display));
    // clipCopy adjusts the arguments in place and returns true when nothing is left. With a root
    // 1920 wide, srcX 1900 and width 100 leave a width of 20.
    if (BitmapUtilities::clipCopy(srcX, srcY, dstX, dstY, width, height, rootWidth, rootHeight,
                                  m_width, m_height))
        return;
    doBltFromDisplay(srcX, srcY, dstX, dstY, width, height);
}

GC X11Bitmap::createWindowGC(unsigned long drawable)
{
    XGCValues values;
    // Without this mode, child windows would be cut out of the copy. That matters both when
    // drawing into a window and when reading the root, whose children are the windows on the
    // screen.
    values.subwindow_mode = IncludeInferiors;
    return m_windowGC = makeGC(drawable, GCSubwindowMode, &values);
}

GC X11Bitmap::createCopyGC(unsigned long drawable)
{
    return m_copyGC = makeGC(drawable, 0, nullptr);
}

GC X11Bitmap::createAndGC(unsigned long drawable)
{
    XGCValues values;
    // Screen becomes source AND screen: a source pixel of 0xffffff keeps 0x123456 as it is, and 0
    // turns it black.
    values.function = GXand;
    return m_andGC = makeGC(drawable, GCFunction, &values);
}

GC X11Bitmap::createXorGC(unsigned long drawable)
{
    XGCValues values;
    // Screen becomes source XOR screen: a source pixel of 0 changes nothing, and over black the
    // source appears unchanged.
    values.function = GXxor;
    return m_xorGC = makeGC(drawable, GCFunction, &values);
}

GC X11Bitmap::makeGC(unsigned long drawable, unsigned long mask, XGCValues* values)
{
    GC gc = XCreateGC(m_display, drawable, mask, values);
    // Otherwise each XCopyArea with this GC would put a GraphicsExpose or NoExpose event into the
    // client's queue.
    XSetGraphicsExposures(m_display, gc, False);
    return gc;
}

bool X11Bitmap::clipToImage(int& srcX, int& srcY, int& dstX, int& dstY, int& width,
                            int& height) const
{
    // The bitmap's size limits both sides, so the destination is cut as if the window were as
    // large as the bitmap: at 800 wide, dstX 700 with width 200 draws 100. Returns true when
    // nothing is left.
    return BitmapUtilities::clipCopy(srcX, srcY, dstX, dstY, width, height, m_width, m_height,
                                     m_width, m_height);
}

unsigned long X11Bitmap::readBackPixel(unsigned long drawable)
{
    // XGetImage waits for its reply, and the server handles requests in order, so earlier drawing
    // to this drawable is finished when the pixel is read.
    XImage* image = XGetImage(m_display, drawable, 0, 0, 1, 1, AllPlanes, ZPixmap);
    // All bits set cannot match a probe pattern, whose top byte is 0, so a failed read counts as
    // not shared.
    if (!image)
        return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

template <class ServerRead>
bool X11Bitmap::probeSharing(ServerRead serverRead)
{
    // The probe overwrites the first pixel, so its value is kept and put back on both outcomes.
    std::uint32_t saved;
    std::memcpy(&saved, m_bits, 4);
    bool shared = true;
    // The two patterns differ in each of the low 24 bits, so a stale or constant value on the
    // server's side can match at most one of them. The top byte is 0 because readBackPixel masks
    // it off.
    for (std::uint32_t pattern : {0x00a5c35au, 0x005a3ca5u}) {
        std::memcpy(m_bits, &pattern, 4);
        XErrorTrap trap(m_display);
        unsigned long seen = 0;
        trap.run([&] { seen = serverRead(); });
        // An X error during the read counts as not shared, like a wrong pixel.
        if (trap.finish() != 0 || seen != pattern) {
            shared = false;
            break;
        }
    }
    std::memcpy(m_bits, &saved, 4);
    return shared;
}

// ---- X11MitShmImageBitmap ----------------------------------------------------

X11MitShmImageBitmap::X11MitShmImageBitmap(Display* display, int width, int height, int bitsPerPixel)
    : X11Bitmap(display, width, height, bitsPerPixel)
{
    if (!X11Utilities::isMitShmExt(display))
        throw ZyrUtilities::Exception("X11MitShmImageBitmap::X11MitShmImageBitmap: X server does "
                                      "not support shared memory XImages");
    // Returns only after the server has attached. The removal mark below relies on this, as not
    // every system lets a process attach to a segment already marked.
    m_info = allocateAndAttachShm(display, static_cast<unsigned long>(m_sizeInBytes));
    m_bits = reinterpret_cast<unsigned char*>(m_info->shmaddr);
    // Allocates only the image structure; its pixels are the segment itself, so writes through
    // m_bits need no copy before a put.
    m_image = XShmCreateImage(display, m_visual, static_cast<unsigned>(depth()), ZPixmap,
                              m_info->shmaddr, m_info, static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
    // Marked for removal at once: the system frees it when both sides detach,
    // also when the process ends abnormally.
    shmctl(m_info->shmid, IPC_RMID, nullptr);
    if (!m_image) {
        // The destructor does not run for a constructor that throws, so the segment is released by
        // hand.
        releaseShm(display, m_info);
        throw ZyrUtilities::Exception(
            "X11MitShmImageBitmap::X11MitShmImageBitmap: XShmCreateImage failed");
    }
    XSync(display, False);
}

X11MitShmImageBitmap::~X11MitShmImageBitmap()
{
    // XShmDetach and shmdt still read m_info, so it is freed last.
    XShmDetach(m_display, m_info);
    m_image->data = nullptr;  // the shared memory is not XDestroyImage's to free
    XDestroyImage(m_image);
    shmdt(m_info->shmaddr);
    std::free(m_info);
}

void X11MitShmImageBitmap::doBltToWindow(Display* display, unsigned long window, GC gc, int srcX,
                                         int srcY, int dstX, int dstY, int width, int height)
{
    // XShmPutImage answers a source rectangle outside the image with an X error instead of
    // clipping it.
    if (clipToImage(srcX, srcY, dstX, dstY, width, height))
        return;
    // A completion event is asked for; the display's event reader (the
    // GUI thread's, on the application's display) takes it and drops it.
    XShmPutImage(display, window, gc, m_image, srcX, srcY, dstX, dstY,
                 static_cast<unsigned>(width), static_cast<unsigned>(height), True);
    // The server has read the pixels before anyone writes them again.
    XSync(display, False);
}

void X11MitShmImageBitmap::doBltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width,
                                            int height)
{
    const Window root = XDefaultRootWindow(m_display);
    // XShmGetImage always fills the whole image and knows no destination offset, so it serves only
    // a full-size copy from the origin. Anything smaller goes through XGetSubImage, which sends
    // the pixels over the connection.
    if (srcX == 0 && srcY == 0 && dstX == 0 && dstY == 0 && width == m_width && height == m_height)
        XShmGetImage(m_display, root, m_image, 0, 0, AllPlanes);
    else
        XGetSubImage(m_display, root, srcX, srcY, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), AllPlanes, ZPixmap, m_image, dstX, dstY);
    XSync(m_display, False);
}

bool X11MitShmImageBitmap::sharesMemoryWithServer()
{
    // A shared image cannot be read back from the server directly, so its first pixel is put into
    // this 1 x 1 pixmap and read from there.
    const Pixmap probe = XCreatePixmap(m_display, XDefaultRootWindow(m_display), 1, 1,
                                       static_cast<unsigned>(depth()));
    const bool shared = probeSharing([&] {
        // Sent inside probeSharing's error trap, so a refused put ends in the result false. No
        // completion event is requested.
        XShmPutImage(m_display, probe, m_windowGC, m_image, 0, 0, 0, 0, 1, 1, False);
        return readBackPixel(probe);
    });
    XFreePixmap(m_display, probe);
    return shared;
}

// ---- X11MitShmPixmapBitmap ---------------------------------------------------

X11MitShmPixmapBitmap::X11MitShmPixmapBitmap(Display* display, int width, int height,
                                             int bitsPerPixel)
    : X11Bitmap(display, width, height, bitsPerPixel)
{
    // Asked separately, since a server may offer shared images but no shared pixmaps.
    if (!X11Utilities::isMitShmPixmap(display))
        throw ZyrUtilities::Exception("X11MitShmPixmapBitmap::X11MitShmPixmapBitmap: X server "
                                      "does not support shared memory pixmaps");
    m_info = allocateAndAttachShm(display, static_cast<unsigned long>(m_sizeInBytes));
    m_bits = reinterpret_cast<unsigned char*>(m_info->shmaddr);
    XErrorTrap trap(display);
    trap.run([&] {
        // The id is assigned on the client's side without waiting for the server, so a nonzero
        // m_pixmap does not yet prove that the pixmap exists.
        m_pixmap = XShmCreatePixmap(display, XDefaultRootWindow(display), m_info->shmaddr, m_info,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height),
                                    static_cast<unsigned>(depth()));
    });
    // Marked for removal, then synchronised (the trap's sync), which also
    // tells whether the server made the pixmap.
    shmctl(m_info->shmid, IPC_RMID, nullptr);
    const int error = trap.finish();
    if (error != 0 || m_pixmap == 0) {
        if (m_pixmap && error == 0)
            XFreePixmap(display, m_pixmap);
        releaseShm(display, m_info);
        throw ZyrUtilities::Exception(
            "X11MitShmPixmapBitmap::X11MitShmPixmapBitmap: XShmCreatePixmap failed: X error " +
            std::to_string(error));
    }
}

X11MitShmPixmapBitmap::~X11MitShmPixmapBitmap()
{
    XShmDetach(m_display, m_info);
    XFreePixmap(m_display, m_pixmap);
    shmdt(m_info->shmaddr);
    std::free(m_info);
}

void X11MitShmPixmapBitmap::doBltToWindow(Display* display, unsigned long window, GC gc, int srcX,
                                          int srcY, int dstX, int dstY, int width, int height)
{
    // The server clips; a negative size would wrap to a huge unsigned one.
    if (width <= 0 || height <= 0)
        return;
    XCopyArea(display, m_pixmap, window, gc, srcX, srcY, static_cast<unsigned>(width),
              static_cast<unsigned>(height), dstX, dstY);
    // Waits until the server has read the pixmap, as its memory is the same that m_bits lets
    // others overwrite.
    XSync(display, False);
}

void X11MitShmPixmapBitmap::doBltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width,
                                             int height)
{
    // The server writes straight into the shared segment. m_windowGC is used for its
    // IncludeInferiors mode, which brings in the windows lying on the root.
    XCopyArea(m_display, XDefaultRootWindow(m_display), m_pixmap, m_windowGC, srcX, srcY,
              static_cast<unsigned>(width), static_cast<unsigned>(height), dstX, dstY);
    // Until the server has carried out the copy, m_bits may still show the old pixels.
    XSync(m_display, False);
}

bool X11MitShmPixmapBitmap::sharesMemoryWithServer()
{
    // The pixmap is the shared memory itself, so its first pixel can be read back without a put.
    return probeSharing([&] { return readBackPixel(m_pixmap); });
}

// ---- X11ImageBitmap ----------------------------------------------------------

X11ImageBitmap::X11ImageBitmap(Display* display, int width, int height, int bitsPerPixel)
    : X11Bitmap(display, width, height, bitsPerPixel)
{
    // Zeroed, so the bitmap starts black. It has to come from the malloc family, because
    // XDestroyImage releases it with free.
    auto* memory = static_cast<char*>(std::calloc(static_cast<std::size_t>(m_sizeInBytes), 1));
    if (!memory)
        throw ZyrUtilities::Exception("X11ImageBitmap::X11ImageBitmap: memory allocation failed");
    // Rows are packed at 4 bytes per pixel, so 800 pixels take 3200 bytes. The base constructor
    // has accepted only 32 bits per pixel, which is also a valid row padding here.
    m_image = XCreateImage(display, m_visual, static_cast<unsigned>(depth()), ZPixmap, 0, memory,
                           static_cast<unsigned>(width), static_cast<unsigned>(height),
                           bitsPerPixel, 4 * width);
    if (!m_image) {
        // A failed XCreateImage has not taken over the memory.
        std::free(memory);
        throw ZyrUtilities::Exception("X11ImageBitmap::X11ImageBitmap: XCreateImage failed");
    }
    // Our pixels are little-endian words; Xlib swaps for a server that differs.
    m_image->byte_order = LSBFirst;
    m_bits = reinterpret_cast<unsigned char*>(memory);
}

X11ImageBitmap::~X11ImageBitmap()
{
    // Frees the pixel memory along with the structure, so m_bits must be neither freed separately
    // nor used afterwards.
    XDestroyImage(m_image);
}

void X11ImageBitmap::doBltToWindow(Display* display, unsigned long window, GC gc, int srcX,
                                   int srcY, int dstX, int dstY, int width, int height)
{
    if (clipToImage(srcX, srcY, dstX, dstY, width, height))
        return;
    // The pixels are copied into the connection, so unlike the shared variants the server never
    // reads m_bits itself.
    XPutImage(display, window, gc, m_image, srcX, srcY, dstX, dstY, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XSync(display, False);
}

void X11ImageBitmap::doBltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height)
{
    // Fills the existing image at (dstX, dstY) instead of allocating a new one. The rectangle must
    // lie inside the root window and the image, which bltFromDisplay has ensured by clipping.
    XGetSubImage(m_display, XDefaultRootWindow(m_display), srcX, srcY, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), AllPlanes, ZPixmap, m_image, dstX, dstY);
    XSync(m_display, False);
}

} // namespace Utilities
