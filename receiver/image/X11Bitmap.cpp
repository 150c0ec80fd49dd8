// The X11 bitmaps: a shared-memory pixmap, a shared-memory image and a plain
// client-side image, with the factory that chooses among them. Xlib stays in
// this file; the rest of the receiver sees Utilities::Bitmap.

#include <QGuiApplication>
#include <QX11Info>

#include "X11ReceiverBitmapFactory.h"
#include "X11Utilities.h"

#include "Bitmap.h"
#include "BitmapUtilities.h"
#include "BufferReuse.h"
#include "Exception.h"
#include "Logger.h"
#include "XErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace Utilities {

namespace {

// What one display's server was found to offer for shared memory. Asked once
// and kept on the display itself (Xlib frees it with the display), so that the
// bitmaps after the first make none of these round trips again; a session's
// frame buffer is made anew at every connect and resolution change.
class ShmFacts final
{
public:
    enum Answer : int { Unknown, Yes, No };

    static ShmFacts& of(Display* display)
    {
        // The display's list is Xlib's: its lock, and ours for a display whose
        // threads Xlib does not know of.
        static std::mutex mutex;
        std::lock_guard<std::mutex> guard(mutex);
        XLockDisplay(display);
        XEDataObject object;
        object.display = display;
        XExtData** list = XEHeadOfExtensionList(object);
        XExtData* data = XFindOnExtensionList(list, kNumber);
        // Xlib frees the entry with free() when the display closes.
        if (!data && (data = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData))))) {
            if (auto* facts = new (std::nothrow) ShmFacts(display)) {
                data->number = kNumber;
                data->private_data = reinterpret_cast<XPointer>(facts);
                data->free_private = &ShmFacts::freeFacts;
                XAddToExtensionList(list, data);
            } else {
                std::free(data);
                data = nullptr;
            }
        }
        XUnlockDisplay(display);
        if (!data)
            throw std::bad_alloc();
        return *reinterpret_cast<ShmFacts*>(data->private_data);
    }

    bool mitShm() { return ask(m_mitShm, [this] { return X11Utilities::isMitShmExt(m_display); }); }
    bool mitShmPixmaps()
    {
        return ask(m_pixmaps, [this] { return X11Utilities::isMitShmPixmap(m_display); });
    }
    // Whether the server reads the memory this process writes (Unknown until a
    // bitmap has been probed).
    Answer sharing() const { return static_cast<Answer>(m_sharing.load()); }
    void setSharing(bool shared) { m_sharing = shared ? Yes : No; }

private:
    // Our tag on the display's list; Xlib's own extensions count up from 1.
    static constexpr int kNumber = 0x53484d46;

    explicit ShmFacts(Display* display) : m_display(display) {}
    static int freeFacts(XExtData* data)
    {
        delete reinterpret_cast<ShmFacts*>(data->private_data);
        data->private_data = nullptr;
        return 0;
    }
    template <class Query>
    static bool ask(std::atomic<int>& answer, Query query)
    {
        if (answer.load() == Unknown)
            answer = query() ? Yes : No;
        return answer.load() == Yes;
    }

    Display* m_display;
    std::atomic<int> m_mitShm{Unknown};
    std::atomic<int> m_pixmaps{Unknown};
    std::atomic<int> m_sharing{Unknown};
};

// A private segment of size bytes, attached by this process and by the server.
// The attach is synchronised under an error trap: a server that cannot reach
// the segment (it runs elsewhere) gives an exception, not a dead process.
XShmSegmentInfo* allocateAndAttachShm(Display* display, unsigned long size)
{
    XErrorTrap trap(display);
    XShmSegmentInfo* info = nullptr;
    trap.run([&] { info = Utilities::X11Utilities::allocateAndAttachShm<XShmSegmentInfo>(display, size); });
    if (const int error = trap.finish()) {
        shmdt(info->shmaddr);
        shmctl(info->shmid, IPC_RMID, nullptr);
        std::free(info);
        throw ZyrUtilities::Exception("allocateAndAttachShm: XShmAttach failed: X error " +
                                      std::to_string(error));
    }
    return info;
}

// Makes every page of [bytes, bytes + length) present and writable in this
// process without writing it: the system fills the page tables, then one read a
// page maps each for this process's accesses.
void makePagesPresent(const unsigned char* bytes, std::size_t length)
{
    // A system without MADV_POPULATE_WRITE refuses it: the reads still map the
    // pages, and the first write of each then costs less than a fault.
    ZyrUtilities::makePresent(const_cast<unsigned char*>(bytes), length);
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t step = page > 0 ? static_cast<std::size_t>(page) : 4096u;
    const volatile unsigned char* pixels = bytes;
    unsigned char sum = 0;
    for (std::size_t at = 0; at < length; at += step)
        sum = static_cast<unsigned char>(sum + pixels[at]);
    (void)sum;
}

void releaseShm(Display* display, XShmSegmentInfo* info)
{
    if (!info)
        return;
    XShmDetach(display, info);
    shmdt(info->shmaddr);
    std::free(info);
}

// Base of the three X11 bitmaps: the display, the visual and four contexts.
class X11Bitmap : public Bitmap
{
public:
    X11Bitmap(Display* display, int width, int height, int bitsPerPixel)
        : Bitmap(width, height, bitsPerPixel), m_display(display),
          m_visual(XDefaultVisual(display, 0))
    {
        std::size_t bytes = 0;
        if (bitsPerPixel != 32 || !bitmapSizeAcceptable(width, height, bitsPerPixel, bytes))
            throw ZyrUtilities::Exception("X11Bitmap::X11Bitmap: unsupported size " +
                                          std::to_string(width) + "x" + std::to_string(height) +
                                          "x" + std::to_string(bitsPerPixel));
        m_sizeInBytes = static_cast<int>(bytes);
        const Drawable root = XDefaultRootWindow(display);
        createWindowGC(root);
        createCopyGC(root);
        createAndGC(root);
        createXorGC(root);
    }
    ~X11Bitmap() override
    {
        for (GC gc : {m_windowGC, m_copyGC, m_andGC, m_xorGC})
            if (gc)
                XFreeGC(m_display, gc);
        XFlush(m_display);
    }

    void bltToWindow(unsigned long window, int srcX, int srcY, int dstX, int dstY, int width,
                     int height, BitmapRasterOp op) override
    {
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
    void bltToBitmap(Bitmap* destination, int srcX, int srcY, int dstX, int dstY, int width,
                     int height, BitmapRasterOp op) override
    {
        BitmapUtilities::bltBitmapToBitmap(this, destination, op, srcX, srcY, dstX, dstY, width, height);
    }
    void bltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height) override
    {
        // Cut to the root window and to this bitmap: a request outside either
        // is an X error, which would end the process.
        const int rootWidth = XDisplayWidth(m_display, XDefaultScreen(m_display));
        const int rootHeight = XDisplayHeight(m_display, XDefaultScreen(m_display));
        if (BitmapUtilities::clipCopy(srcX, srcY, dstX, dstY, width, height, rootWidth, rootHeight,
                                      m_width, m_height))
            return;
        doBltFromDisplay(srcX, srcY, dstX, dstY, width, height);
    }

    virtual void doBltToWindow(Display* display, unsigned long window, GC gc, int srcX, int srcY,
                               int dstX, int dstY, int width, int height) = 0;
    virtual void doBltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height) = 0;
    virtual X11ReceiverBitmapFactory::Kind kind() const = 0;
    // Writes test pixels and reads them back through the server: true when the
    // server sees this process's memory. Only the shared variants need it.
    virtual bool sharesMemoryWithServer() { return true; }

    // A new shared segment is memory the system has not given this process yet:
    // every 4 KB of it would cost a page fault at its first write, on a virtual
    // machine tens of microseconds each, some 50 ms for a 1080p frame buffer in
    // the first frame's decode. A frame buffer's pages are made present here, as
    // it is made, at once (some 20 ms for the same buffer). The pixels stay as
    // they are.
    void makeFrameBufferPresent()
    {
        if (static_cast<std::size_t>(m_sizeInBytes) >= kPresentBytes)
            makePagesPresent(m_bits, static_cast<std::size_t>(m_sizeInBytes));
    }

    GC getWindowGC() const { return m_windowGC; }
    GC getCopyGC() const { return m_copyGC; }
    GC getAndGC() const { return m_andGC; }
    GC getXorGC() const { return m_xorGC; }

    GC createWindowGC(Drawable d)
    {
        XGCValues values;
        values.subwindow_mode = IncludeInferiors;
        return m_windowGC = makeGC(d, GCSubwindowMode, &values);
    }
    GC createCopyGC(Drawable d) { return m_copyGC = makeGC(d, 0, nullptr); }
    GC createAndGC(Drawable d)
    {
        XGCValues values;
        values.function = GXand;
        return m_andGC = makeGC(d, GCFunction, &values);
    }
    GC createXorGC(Drawable d)
    {
        XGCValues values;
        values.function = GXxor;
        return m_xorGC = makeGC(d, GCFunction, &values);
    }

protected:
    // Cuts a window blit of an XImage to this bitmap's own width and height,
    // on the source side and on the destination side alike. True when nothing
    // is left.
    bool clipToImage(int& srcX, int& srcY, int& dstX, int& dstY, int& width, int& height) const
    {
        return BitmapUtilities::clipCopy(srcX, srcY, dstX, dstY, width, height, m_width, m_height,
                                         m_width, m_height);
    }

    GC makeGC(Drawable d, unsigned long mask, XGCValues* values)
    {
        GC gc = XCreateGC(m_display, d, mask, values);
        XSetGraphicsExposures(m_display, gc, False);
        return gc;
    }
    int depth() const { return m_bitsPerPixel == 32 ? 24 : m_bitsPerPixel; }
    // Reads pixel (0, 0) of drawable d over the connection.
    unsigned long readBackPixel(Drawable d)
    {
        XImage* image = XGetImage(m_display, d, 0, 0, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return ~0ul;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return pixel;
    }
    // Puts two patterns into pixel (0, 0), has the server read them through
    // serverCopy, and compares; restores the pixel.
    template <class ServerRead>
    bool probeSharing(ServerRead serverRead)
    {
        std::uint32_t saved;
        std::memcpy(&saved, m_bits, 4);
        bool shared = true;
        for (std::uint32_t pattern : {0x00a5c35au, 0x005a3ca5u}) {
            std::memcpy(m_bits, &pattern, 4);
            XErrorTrap trap(m_display);
            unsigned long seen = 0;
            trap.run([&] { seen = serverRead(); });
            if (trap.finish() != 0 || seen != pattern) {
                shared = false;
                break;
            }
        }
        std::memcpy(m_bits, &saved, 4);
        return shared;
    }

    // Bitmaps smaller than this (cursors, save-unders) are written at once anyway.
    static constexpr std::size_t kPresentBytes = 1024u * 1024u;

    Display* m_display;
    Visual* m_visual;
    int m_sizeInBytes = 0;
    GC m_windowGC = nullptr;
    GC m_copyGC = nullptr;
    GC m_andGC = nullptr;
    GC m_xorGC = nullptr;
};

// A shared-memory XImage: the server reads the pixels from the shared segment
// on XShmPutImage, without sending them over the connection.
class X11MitShmImageBitmap final : public X11Bitmap
{
public:
    X11MitShmImageBitmap(Display* display, int width, int height, int bitsPerPixel)
        : X11Bitmap(display, width, height, bitsPerPixel)
    {
        if (!ShmFacts::of(display).mitShm())
            throw ZyrUtilities::Exception("X11MitShmImageBitmap::X11MitShmImageBitmap: X server does "
                                          "not support shared memory XImages");
        m_info = allocateAndAttachShm(display, static_cast<unsigned long>(m_sizeInBytes));
        m_bits = reinterpret_cast<unsigned char*>(m_info->shmaddr);
        m_image = XShmCreateImage(display, m_visual, static_cast<unsigned>(depth()), ZPixmap,
                                  m_info->shmaddr, m_info, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
        // Marked for removal at once: the system frees it when both sides detach,
        // also when the process ends abnormally.
        shmctl(m_info->shmid, IPC_RMID, nullptr);
        if (!m_image) {
            releaseShm(display, m_info);
            throw ZyrUtilities::Exception(
                "X11MitShmImageBitmap::X11MitShmImageBitmap: XShmCreateImage failed");
        }
        XSync(display, False);
    }
    ~X11MitShmImageBitmap() override
    {
        XShmDetach(m_display, m_info);
        m_image->data = nullptr;  // the shared memory is not XDestroyImage's to free
        XDestroyImage(m_image);
        shmdt(m_info->shmaddr);
        std::free(m_info);
    }

    void doBltToWindow(Display* display, unsigned long window, GC gc, int srcX, int srcY, int dstX,
                       int dstY, int width, int height) override
    {
        if (clipToImage(srcX, srcY, dstX, dstY, width, height))
            return;
        // A completion event is asked for; the display's event reader (the
        // GUI thread's, on the application's display) takes it and drops it.
        XShmPutImage(display, window, gc, m_image, srcX, srcY, dstX, dstY,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), True);
        // The server has read the pixels before anyone writes them again.
        XSync(display, False);
    }
    void doBltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height) override
    {
        const Window root = XDefaultRootWindow(m_display);
        if (srcX == 0 && srcY == 0 && dstX == 0 && dstY == 0 && width == m_width && height == m_height)
            XShmGetImage(m_display, root, m_image, 0, 0, AllPlanes);
        else
            XGetSubImage(m_display, root, srcX, srcY, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), AllPlanes, ZPixmap, m_image, dstX, dstY);
        XSync(m_display, False);
    }
    void* getBitmapHandle() const override { return m_image; }
    void* getBitmapDC() const override { return m_image; }
    X11ReceiverBitmapFactory::Kind kind() const override
    {
        return X11ReceiverBitmapFactory::Kind::MitShmImage;
    }
    bool sharesMemoryWithServer() override
    {
        const Pixmap probe = XCreatePixmap(m_display, XDefaultRootWindow(m_display), 1, 1,
                                           static_cast<unsigned>(depth()));
        const bool shared = probeSharing([&] {
            XShmPutImage(m_display, probe, m_windowGC, m_image, 0, 0, 0, 0, 1, 1, False);
            return readBackPixel(probe);
        });
        XFreePixmap(m_display, probe);
        return shared;
    }

private:
    XShmSegmentInfo* m_info = nullptr;
    XImage* m_image = nullptr;
};

// A shared-memory Pixmap: the pixmap's pixels are the shared segment, so a
// paint is one server-side XCopyArea.
class X11MitShmPixmapBitmap final : public X11Bitmap
{
public:
    X11MitShmPixmapBitmap(Display* display, int width, int height, int bitsPerPixel)
        : X11Bitmap(display, width, height, bitsPerPixel)
    {
        if (!ShmFacts::of(display).mitShmPixmaps())
            throw ZyrUtilities::Exception("X11MitShmPixmapBitmap::X11MitShmPixmapBitmap: X server "
                                          "does not support shared memory pixmaps");
        m_info = allocateAndAttachShm(display, static_cast<unsigned long>(m_sizeInBytes));
        m_bits = reinterpret_cast<unsigned char*>(m_info->shmaddr);
        XErrorTrap trap(display);
        trap.run([&] {
            m_pixmap = XShmCreatePixmap(display, XDefaultRootWindow(display), m_info->shmaddr,
                                        m_info, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height),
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
    ~X11MitShmPixmapBitmap() override
    {
        XShmDetach(m_display, m_info);
        XFreePixmap(m_display, m_pixmap);
        shmdt(m_info->shmaddr);
        std::free(m_info);
    }

    void doBltToWindow(Display* display, unsigned long window, GC gc, int srcX, int srcY, int dstX,
                       int dstY, int width, int height) override
    {
        // The server clips; a negative size would wrap to a huge unsigned one.
        if (width <= 0 || height <= 0)
            return;
        XCopyArea(display, m_pixmap, window, gc, srcX, srcY, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), dstX, dstY);
        XSync(display, False);
    }
    void doBltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height) override
    {
        XCopyArea(m_display, XDefaultRootWindow(m_display), m_pixmap, m_windowGC, srcX, srcY,
                  static_cast<unsigned>(width), static_cast<unsigned>(height), dstX, dstY);
        XSync(m_display, False);
    }
    void* getBitmapHandle() const override { return reinterpret_cast<void*>(m_pixmap); }
    void* getBitmapDC() const override { return reinterpret_cast<void*>(m_pixmap); }
    X11ReceiverBitmapFactory::Kind kind() const override
    {
        return X11ReceiverBitmapFactory::Kind::MitShmPixmap;
    }
    bool sharesMemoryWithServer() override
    {
        return probeSharing([&] { return readBackPixel(m_pixmap); });
    }

private:
    XShmSegmentInfo* m_info = nullptr;
    Pixmap m_pixmap = 0;
};

// A client-side XImage in heap memory, sent over the connection with
// XPutImage: the variant for a server on another machine.
class X11ImageBitmap final : public X11Bitmap
{
public:
    X11ImageBitmap(Display* display, int width, int height, int bitsPerPixel)
        : X11Bitmap(display, width, height, bitsPerPixel)
    {
        auto* memory = static_cast<char*>(std::calloc(static_cast<std::size_t>(m_sizeInBytes), 1));
        if (!memory)
            throw ZyrUtilities::Exception("X11ImageBitmap::X11ImageBitmap: memory allocation failed");
        m_image = XCreateImage(display, m_visual, static_cast<unsigned>(depth()), ZPixmap, 0, memory,
                               static_cast<unsigned>(width), static_cast<unsigned>(height),
                               bitsPerPixel, 4 * width);
        if (!m_image) {
            std::free(memory);
            throw ZyrUtilities::Exception("X11ImageBitmap::X11ImageBitmap: XCreateImage failed");
        }
        // Our pixels are little-endian words; Xlib swaps for a server that differs.
        m_image->byte_order = LSBFirst;
        m_bits = reinterpret_cast<unsigned char*>(memory);
    }
    ~X11ImageBitmap() override { XDestroyImage(m_image); }

    void doBltToWindow(Display* display, unsigned long window, GC gc, int srcX, int srcY, int dstX,
                       int dstY, int width, int height) override
    {
        if (clipToImage(srcX, srcY, dstX, dstY, width, height))
            return;
        XPutImage(display, window, gc, m_image, srcX, srcY, dstX, dstY,
                  static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display, False);
    }
    void doBltFromDisplay(int srcX, int srcY, int dstX, int dstY, int width, int height) override
    {
        XGetSubImage(m_display, XDefaultRootWindow(m_display), srcX, srcY,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap,
                     m_image, dstX, dstY);
        XSync(m_display, False);
    }
    void* getBitmapHandle() const override { return m_image; }
    void* getBitmapDC() const override { return m_image; }
    X11ReceiverBitmapFactory::Kind kind() const override
    {
        return X11ReceiverBitmapFactory::Kind::PlainImage;
    }

private:
    XImage* m_image = nullptr;
};

std::atomic<Display*> g_applicationDisplay{nullptr};

Bitmap* makeShared(Display* display, X11ReceiverBitmapFactory::Kind kind, int width, int height,
                   int bitsPerPixel)
{
    // A server found not to read what this process writes (a display of
    // another machine that calls itself local) would show whatever lies in
    // its own memory: no shared bitmap for it. Asked of its first bitmap.
    ShmFacts& facts = ShmFacts::of(display);
    if (facts.sharing() == ShmFacts::No)
        throw ZyrUtilities::Exception("X11ReceiverBitmapFactory::createBitmap: the X server does "
                                      "not share memory with this process");
    std::unique_ptr<X11Bitmap> bitmap;
    if (kind == X11ReceiverBitmapFactory::Kind::MitShmPixmap)
        bitmap = std::make_unique<X11MitShmPixmapBitmap>(display, width, height, bitsPerPixel);
    else
        bitmap = std::make_unique<X11MitShmImageBitmap>(display, width, height, bitsPerPixel);
    if (facts.sharing() == ShmFacts::Unknown)
        facts.setSharing(bitmap->sharesMemoryWithServer());
    if (facts.sharing() != ShmFacts::Yes)
        throw ZyrUtilities::Exception("X11ReceiverBitmapFactory::createBitmap: the X server does "
                                      "not share memory with this process");
    bitmap->makeFrameBufferPresent();
    return bitmap.release();
}

} // namespace

X11ReceiverBitmapFactory::X11ReceiverBitmapFactory(Display* display, Mode mode)
    : m_display(display ? display : applicationDisplay()), m_mode(mode)
{
}

Bitmap* X11ReceiverBitmapFactory::createBitmap(int width, int height, int bitsPerPixel)
{
    if (!m_display) {
        ZLOG_ERROR("X11ReceiverBitmapFactory::createBitmap Failed to create bitmap: no X display");
        return nullptr;
    }
    const bool local = m_mode != Mode::PlainImageOnly && X11Utilities::isLocalDisplay(m_display);
    ShmFacts& facts = ShmFacts::of(m_display);
    const bool mitShm = local && facts.mitShm();
    const Kind kind = chooseKind(m_mode, local, mitShm, mitShm && facts.mitShmPixmaps());
    // One variant only: a failed shared bitmap is no bitmap (no plain image
    // instead), with one line saying why.
    try {
        if (kind != Kind::PlainImage)
            return makeShared(m_display, kind, width, height, bitsPerPixel);
        return new X11ImageBitmap(m_display, width, height, bitsPerPixel);
    } catch (const ZyrUtilities::Exception& e) {
        ZLOG_ERROR("X11ReceiverBitmapFactory::createBitmap Failed to create bitmap: " << e.what());
        return nullptr;
    }
}

X11ReceiverBitmapFactory::Kind X11ReceiverBitmapFactory::chooseKind(Mode mode, bool localDisplay,
                                                                   bool mitShm, bool mitShmPixmaps)
{
    if (mode == Mode::PlainImageOnly || !localDisplay || !mitShm)
        return Kind::PlainImage;
    return mitShmPixmaps && mode == Mode::Automatic ? Kind::MitShmPixmap : Kind::MitShmImage;
}

X11ReceiverBitmapFactory::Kind X11ReceiverBitmapFactory::kindOf(const Bitmap* bitmap)
{
    const auto* x11 = dynamic_cast<const X11Bitmap*>(bitmap);
    return x11 ? x11->kind() : Kind::NotX11;
}

Display* X11ReceiverBitmapFactory::applicationDisplay()
{
    if (Display* d = g_applicationDisplay.load())
        return d;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QX11Info::isPlatformX11())
        return QX11Info::display();
    static std::once_flag once;
    static Display* own = nullptr;
    std::call_once(once, [] { own = XOpenDisplay(nullptr); });
    return own;
}

void X11ReceiverBitmapFactory::setApplicationDisplay(Display* display)
{
    g_applicationDisplay.store(display);
}

Bitmap* ReceiverBitmapFactory::createReceiverBitmap(int width, int height, int bitsPerPixel)
{
    X11ReceiverBitmapFactory factory;
    return factory.createBitmap(width, height, bitsPerPixel);
}

} // namespace Utilities
