/*
 * Checks that decorators change the right pixels of a bitmap, and that the DecorationManager shows
 * a decorated frame without altering the frame itself. Decorators are run directly on a heap
 * bitmap whose pixels the tests can set and read. The manager is mostly tested through an X pixmap
 * standing in for the view's window: a test adds decorators, sets the extents, calls displayBitmap
 * and reads the pixmap back. The extents and decorators stay in the manager between calls, so
 * later steps of a test build on earlier ones. Tests that need the X display skip themselves
 * without a QApplication.
 */
#include "AlphaDecorator.h"
#include "Bitmap.h"
#include "BitmapUtilities.h"
#include "DecorationManager.h"
#include "ImageOverlayDecorator.h"
#include "LogCapture.h"
#include "ReceiverBitmapFactory.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <memory>
#include <cstring>
#include <thread>
#include <vector>

using Utilities::Bitmap;

namespace {

// What reached the "window": one pixel array of the frame's size.
struct RecordedScreen
{
    // Row length used to find a pixel in the array below. It and the pixels must be set before the
    // first window blit; tests that only decorate leave both empty.
    int width = 0;
    std::vector<uint32_t> pixels;
    std::vector<QRect> blits;
    std::vector<unsigned long> windows;
};

// A heap bitmap whose window blits land in a RecordedScreen.
class ScreenBitmap final : public Bitmap
{
public:
    // The storage has 32 bits for each pixel whatever bitsPerPixel says; that value only goes to
    // the base class. A test can thus present a 16-bit frame and still fill it through at().
    ScreenBitmap(int width, int height, RecordedScreen* screen, int bitsPerPixel = 32)
        : Bitmap(width, height, bitsPerPixel), m_screen(screen)
    {
        // The storage gets its final size before its address is taken, and must not be resized
        // later, as m_bits points into it.
        m_storage.assign(size_t(width) * size_t(height), 0);
        m_bits = reinterpret_cast<unsigned char*>(m_storage.data());
    }
    // Copies pixels into the recorded screen and ignores the raster operation. The destination is
    // not checked, so the target rectangle must fit in the screen the test has set up.
    void bltToWindow(unsigned long window, int srcX, int srcY, int dstX, int dstY, int width, int height,
                     BitmapRasterOp) override
    {
        // The rectangle is noted as it was asked for, before source pixels outside the bitmap are
        // dropped, so tests see exactly what the caller passed.
        m_screen->blits.push_back(QRect(dstX, dstY, width, height));
        m_screen->windows.push_back(window);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int sx = srcX + x, sy = srcY + y;
                // Source positions outside the bitmap leave the screen pixel as it was.
                if (sx < 0 || sy < 0 || sx >= m_width || sy >= m_height)
                    continue;
                m_screen->pixels[size_t(dstY + y) * size_t(m_screen->width) + size_t(dstX + x)] =
                    m_storage[size_t(sy) * size_t(m_width) + size_t(sx)];
            }
    }
    void bltToBitmap(Bitmap* destination, int srcX, int srcY, int dstX, int dstY, int width,
                     int height, BitmapRasterOp op) override
    {
        Utilities::BitmapUtilities::bltBitmapToBitmap(this, destination, op, srcX, srcY, dstX, dstY,
                                                      width, height);
    }
    void bltFromDisplay(int, int, int, int, int, int) override {}
    void* getBitmapHandle() const override { return nullptr; }
    void* getBitmapDC() const override { return nullptr; }

    // Returns a reference, so tests both fill and read pixels through it. The position is not
    // checked.
    uint32_t& at(int x, int y) { return m_storage[size_t(y) * size_t(m_width) + size_t(x)]; }

private:
    RecordedScreen* m_screen;
    std::vector<uint32_t> m_storage;
};

// A 256 x 1 bitmap whose pixel i has every byte i.
std::vector<uint32_t> rampThrough(Receiver::BitmapDecorator& d)
{
    // The decorator works on the bitmap alone, so this screen stays empty and merely satisfies the
    // constructor.
    RecordedScreen s;
    ScreenBitmap b(256, 1, &s);
    // The multiplication repeats i in the four bytes: 200 becomes 0xC8C8C8C8. One row thus feeds
    // each possible value to each channel, and two equal results mean equal decorators for all of
    // them.
    for (int i = 0; i < 256; ++i)
        b.at(i, 0) = uint32_t(i) * 0x01010101u;
    d.decorateBitmap(&b, 0, 0, 256, 1);
    std::vector<uint32_t> out;
    for (int i = 0; i < 256; ++i)
        out.push_back(b.at(i, 0));
    return out;
}

} // namespace

TEST(AlphaDecorator, tints_toward_the_colour_by_one_minus_alpha)
{
    RecordedScreen s;
    ScreenBitmap b(3, 1, &s);
    // Alpha is the share of the old pixel that remains: 1 leaves it alone and 0 replaces it with
    // the colour. At 0.5, red 200 gives 100 plus 127, which is 227, or 0xE3. The top byte is
    // carried over unchanged in each case.
    struct Case
    {
        float alpha;
        unsigned char r, g, bl;
        uint32_t in, out;
    } cases[] = {
        {1.0f, 255, 0, 0, 0x7F123456, 0x7F123456},
        {0.0f, 10, 20, 30, 0x7F123456, 0x7F0A141E},
        {0.5f, 255, 0, 0, 0x00C8C8C8, 0x00E36464}, // red 200 -> 227, green 200 -> 100
    };
    for (const Case& c : cases) {
        Receiver::AlphaDecorator d(c.alpha, c.r, c.g, c.bl);
        // All three pixels are set again for each case because the previous one changed the middle
        // pixel.
        b.at(0, 0) = c.in;
        b.at(1, 0) = c.in;
        b.at(2, 0) = c.in;
        // The rectangle covers column 1 only, which leaves a neighbour on either side to show that
        // nothing spills over.
        d.decorateBitmap(&b, 1, 0, 1, 1);
        EXPECT_EQ(b.at(1, 0), c.out) << c.alpha;
        EXPECT_EQ(b.at(0, 0), c.in) << "outside the rectangle";
        EXPECT_EQ(b.at(2, 0), c.in) << "outside the rectangle";
    }
}

TEST(AlphaDecorator, changed_alpha_or_colour_equals_a_new_decorator)
{
    Receiver::AlphaDecorator changed(0.9f, 1, 2, 3);
    // Both setters must refresh whatever the decorator derives from alpha and colour. The second
    // setAlpha below also has to keep the colour set here, not go back to the constructor's.
    changed.setAlpha(0.3f);
    changed.setBlendColor(200, 100, 50);
    Receiver::AlphaDecorator fresh(0.3f, 200, 100, 50);
    EXPECT_EQ(rampThrough(changed), rampThrough(fresh));
    changed.setAlpha(0.75f);
    Receiver::AlphaDecorator fresh2(0.75f, 200, 100, 50);
    EXPECT_EQ(rampThrough(changed), rampThrough(fresh2));
}

TEST(ImageOverlayDecorator, blends_the_centred_image_over_the_bitmap)
{
    // Left column black, right column white; over a white and a black bitmap.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0xFF000000);
    image.setPixel(1, 0, 0x00FFFFFF); // alpha is not used
    // A 2 x 1 image in a 4 x 3 bitmap starts at ((4 - 2) / 2, (3 - 1) / 2), which is (1, 1), so it
    // covers columns 1 and 2 of the middle row.
    Receiver::ImageOverlayDecorator d(image);
    // A white image pixel gives 222 over black and 253 over white, a black one 0 and 31. The image
    // dominates, but the picture below still shows through.
    for (auto [under, left, right] : {std::tuple{0x00FFFFFFu, 0x001F1F1Fu, 0x00FDFDFDu},
                                      std::tuple{0x00000000u, 0x00000000u, 0x00DEDEDEu}}) {
        RecordedScreen s;
        ScreenBitmap b(4, 3, &s);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                b.at(x, y) = under;
        d.decorateBitmap(&b, 0, 0, 1, 1);
        EXPECT_EQ(b.at(0, 0), under) << "not touched: no drawing";
        // The rectangle decides only whether the image is drawn, not how much of it. Drawing can
        // therefore reach pixels outside the rectangle, unlike the alpha tint.
        d.decorateBitmap(&b, 1, 1, 1, 1); // touches a single pixel of the image at (1, 1)
        EXPECT_EQ(b.at(1, 1), left);
        EXPECT_EQ(b.at(2, 1), right) << "the whole image is drawn";
        EXPECT_EQ(b.at(0, 1), under);
        EXPECT_EQ(b.at(3, 1), under);
    }
}

TEST(ImageOverlayDecorator, is_placed_at_the_centre_and_never_larger_than_the_bitmap)
{
    struct Case
    {
        int imageW, imageH, bitmapW, bitmapH;
        // Half pixels are rounded down: (1024 - 301) / 2 is 361, and (768 - 100) / 2 is 334. An
        // image of exactly the bitmap's size is drawn at (0, 0), while one column more means no
        // drawing at all.
        int left, top; // -1: nothing drawn
    } cases[] = {{301, 100, 1024, 768, 361, 334}, {64, 32, 64, 32, 0, 0}, {65, 32, 64, 32, -1, -1}};
    for (const Case& c : cases) {
        QImage image(c.imageW, c.imageH, QImage::Format_ARGB32);
        image.fill(0xFFFFFFFF);
        Receiver::ImageOverlayDecorator d(image);
        RecordedScreen s;
        ScreenBitmap b(c.bitmapW, c.bitmapH, &s);
        TestSupport::LogCapture log(5);
        d.decorateBitmap(&b, 0, 0, c.bitmapW, c.bitmapH);
        if (c.left < 0) {
            EXPECT_TRUE(log.contains("ImageOverlayDecorator: image dimensions exceed display bitmap"));
            EXPECT_EQ(b.at(0, 0), 0u);
            continue;
        }
        EXPECT_EQ(b.at(c.left, c.top), 0x00DEDEDEu);
        // The opposite corner shows that the image keeps its full size and is not cut or scaled.
        EXPECT_EQ(b.at(c.left + c.imageW - 1, c.top + c.imageH - 1), 0x00DEDEDEu);
        // An image starting at column 0 has no pixel to its left to check.
        if (c.left > 0) {
            EXPECT_EQ(b.at(c.left - 1, c.top), 0u);
        }
    }
}

TEST(ImageOverlayDecorator, loads_its_image_from_a_file)
{
    TestSupport::TempDir dir;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    std::string path = dir.file("warning.png");
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    Receiver::ImageOverlayDecorator loaded(QString::fromStdString(path));
    RecordedScreen s;
    ScreenBitmap b(2, 2, &s);
    loaded.decorateBitmap(&b, 0, 0, 2, 2);
    EXPECT_EQ(b.at(1, 1), 0x00DEDEDEu);

    // Capturing starts before the second decorator is built, so it covers both the constructor and
    // the decorate call.
    TestSupport::LogCapture log(5);
    Receiver::ImageOverlayDecorator missing(QString::fromStdString(dir.file("none.png")));
    missing.decorateBitmap(&b, 0, 0, 2, 2);
    EXPECT_TRUE(log.contains("ImageOverlayDecorator: unable to load image file " + dir.file("none.png")));
    EXPECT_TRUE(log.contains("ImageOverlayDecorator: invalid image specified"));
    // The value left by the first overlay. Another white overlay would have brightened it, so the
    // missing image drew nothing.
    EXPECT_EQ(b.at(1, 1), 0x00DEDEDEu);
}

namespace {

// The manager's pictures land in an X pixmap of the screen's depth standing
// for the view's window: the blits reach it as they reach a window, and it is
// read back whole whether or not it would be visible.
class DrawableFixture
{
public:
    // The top byte must stay zero, because pixels read back are masked to 24 bits before they are
    // compared. The colour must also differ from what a test paints, or painted() would miss it.
    static constexpr uint32_t kBackground = 0x00DEADBE;
    static constexpr uint32_t kFrame = 0x00C8C8C8;

    // Needs an open X display, so a test checks for one before building this. The default width is
    // 20 more than the usual 100-pixel frame, so drawing past the frame's right edge can be seen.
    DrawableFixture(int width = 120, int height = 20)
        : m_display(QX11Info::display()), m_width(width), m_height(height)
    {
        Window root = DefaultRootWindow(m_display);
        // X copies between drawables only when their depths match, so the pixmap takes the depth
        // of the default screen.
        m_pixmap = XCreatePixmap(m_display, root, unsigned(width), unsigned(height),
                                 unsigned(DefaultDepth(m_display, DefaultScreen(m_display))));
        m_gc = XCreateGC(m_display, m_pixmap, 0, nullptr);
        // A new pixmap has undefined contents, and painted() relies on a known background.
        clear();
    }
    ~DrawableFixture()
    {
        XFreeGC(m_display, m_gc);
        XFreePixmap(m_display, m_pixmap);
        // Waits until the server has handled the requests above, so an X error from them does not
        // turn up in a later test.
        XSync(m_display, False);
    }

    unsigned long window() const { return m_pixmap; }
    void clear()
    {
        XSetForeground(m_display, m_gc, kBackground);
        XFillRectangle(m_display, m_pixmap, m_gc, 0, 0, unsigned(m_width), unsigned(m_height));
    }
    // What the "window" shows at (x, y), read through the server.
    uint32_t shown(int x, int y) const
    {
        XImage* image = XGetImage(m_display, m_pixmap, x, y, 1, 1, AllPlanes, ZPixmap);
        // Pixels below are cut to 24 bits, so this value cannot be mistaken for a colour.
        if (!image)
            return 0xFFFFFFFF;
        uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0x00FFFFFFu;
        XDestroyImage(image);
        return pixel;
    }
    // The rectangle of the "window" that differs from the background.
    QRect painted() const
    {
        XImage* image = XGetImage(m_display, m_pixmap, 0, 0, unsigned(m_width), unsigned(m_height),
                                  AllPlanes, ZPixmap);
        // Starts empty and grows by one pixel at a time to the smallest rectangle around the
        // changed pixels. Gaps inside it do not show, so tests also check single pixels with
        // shown().
        QRect box;
        for (int y = 0; image && y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if ((uint32_t(XGetPixel(image, x, y)) & 0x00FFFFFFu) != kBackground)
                    box |= QRect(x, y, 1, 1);
        if (image)
            XDestroyImage(image);
        return box;
    }

private:
    Display* m_display;
    int m_width;
    int m_height;
    Pixmap m_pixmap = 0;
    GC m_gc = nullptr;
};

// A frame buffer as the display model makes it, filled with one colour.
std::unique_ptr<Bitmap> frameBuffer(int width, int height, uint32_t fill = DrawableFixture::kFrame)
{
    std::unique_ptr<Bitmap> frame(
        Utilities::ReceiverBitmapFactory::createReceiverBitmap(width, height, 32));
    // The factory can fail to make a bitmap; null is passed on, and callers assert on the result
    // before using it.
    if (frame) {
        auto bits = frame->getBitmapBits();
        auto* pixels = reinterpret_cast<uint32_t*>(bits->getBits());
        std::fill(pixels, pixels + size_t(width) * size_t(height), fill);
    }
    return frame;
}

uint32_t pixelOf(const Bitmap& bitmap, int x, int y)
{
    // The bits object stays in a local while its pointer is read.
    auto bits = bitmap.getBitmapBits();
    return reinterpret_cast<const uint32_t*>(
        bits->getBits())[size_t(y) * size_t(bitmap.getWidth()) + size_t(x)];
}

// The rectangle the manager keeps, seen the way its own decorateBitmap uses
// it: the pixels its decorators change in a bitmap of the frame's colour.
QRect storedRectangle(Receiver::DecorationManager& manager, int width, int height)
{
    RecordedScreen unused;
    ScreenBitmap probe(width, height, &unused);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            probe.at(x, y) = DrawableFixture::kFrame;
    // Only pixels that a decorator changes count, so this needs at least one decorator that alters
    // the frame colour. With none the result is empty whatever the extents are.
    manager.decorateBitmap(&probe);
    QRect box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (probe.at(x, y) != DrawableFixture::kFrame)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A view drawing into a DrawableFixture, and a frame buffer of 100 x 20.
struct ViewOnPixmap
{
    // The manager gets a function that asks for the drawable at the time of drawing. It captures
    // this object, which must therefore stay where it was built.
    ViewOnPixmap() : frame(frameBuffer(100, 20)), manager(&view, [this] { return window.window(); })
    {}

    // Members are destroyed in reverse order: the manager goes first, while the view and the
    // pixmap it refers to still exist.
    DrawableFixture window;
    std::unique_ptr<Bitmap> frame;
    QWidget view;
    Receiver::DecorationManager manager;
};

#define REQUIRE_APPLICATION_DISPLAY()                                                              \
    do {                                                                                           \
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))                            \
            GTEST_SKIP() << "no X display";                                                        \
    } while (0)

} // namespace

TEST(DecorationManager, shows_the_frame_buffer_directly_without_decorators)
{
    REQUIRE_APPLICATION_DISPLAY();
    ViewOnPixmap v;
    ASSERT_TRUE(v.frame);
    // Columns -5 to 14 are asked for and those left of 0 fall away, leaving columns 0 to 14, which
    // is a width of 15.
    v.manager.setExtents(-5, 2, 20, 3);
    v.manager.displayBitmap(v.frame.get());
    EXPECT_EQ(v.window.painted(), QRect(0, 2, 15, 3));
    EXPECT_EQ(v.window.shown(0, 2), DrawableFixture::kFrame);
}

TEST(DecorationManager, decorates_a_clipped_copy_and_keeps_the_frame_buffer)
{
    REQUIRE_APPLICATION_DISPLAY();
    ViewOnPixmap v;
    ASSERT_TRUE(v.frame);
    v.manager.addDecorator(new Receiver::AlphaDecorator(0.0f, 1, 2, 3));
    // Order matters: the first decorator makes the pixel (1, 2, 3) and this one mixes it with
    // white. Halves are cut before adding, so 1 gives 0 + 127, while 2 and 3 give 1 + 127. The
    // other way round the result would be plain (1, 2, 3).
    v.manager.addDecorator(new Receiver::AlphaDecorator(0.5f, 255, 255, 255));
    v.manager.setExtents(-10, 0, 50, 20);
    v.manager.displayBitmap(v.frame.get());
    EXPECT_EQ(v.window.painted(), QRect(0, 0, 40, 20)) << "columns 0 to 39";
    // In order: painted (1, 2, 3), then halfway to white.
    EXPECT_EQ(v.window.shown(0, 0), 0x007F8080u);
    EXPECT_EQ(v.window.shown(39, 19), 0x007F8080u);
    EXPECT_EQ(pixelOf(*v.frame, 0, 0), DrawableFixture::kFrame)
        << "the frame buffer stays as it was";
    // Only the manager's own rectangle is used here, so it must have been changed from -10 and
    // width 50 to 0 and width 40, not just cut for the one drawing.
    EXPECT_EQ(storedRectangle(v.manager, 100, 20), QRect(0, 0, 40, 20))
        << "the stored rectangle is cut";

    // The first case starts at column 100, outside the frame but inside the 120-pixel window, so
    // wrong drawing there would be seen. In the last one, x plus width is -4000000000, below the
    // smallest 32-bit int.
    struct Case
    {
        const char* what;
        int x, y, width, height;
    } nothingToShow[] = {
        {"past the right edge", 100, 0, 10, 10},
        {"past the bottom edge", 0, 20, 10, 10},
        // So far off that the cut size leaves the int range.
        {"far off to the left", -2000000000, 0, -2000000000, 10},
    };
    for (const Case& c : nothingToShow) {
        // Removes what the previous drawing left, which painted() would otherwise report for this
        // case.
        v.window.clear();
        v.manager.setExtents(c.x, c.y, c.width, c.height);
        v.manager.displayBitmap(v.frame.get());
        EXPECT_TRUE(v.window.painted().isEmpty()) << c.what;
        EXPECT_TRUE(storedRectangle(v.manager, 100, 20).isEmpty())
            << c.what << ": set to (0, 0, 0, 0)";
    }
}

// A frame buffer that grows gets an off-screen copy of its new size: a copy of
// the old size would cut the new columns and leave them undecorated.
TEST(DecorationManager, off_screen_bitmap_follows_the_frame_size)
{
    REQUIRE_APPLICATION_DISPLAY();
    ViewOnPixmap v;
    auto larger = frameBuffer(120, 20);
    ASSERT_TRUE(v.frame && larger);
    v.manager.addDecorator(new Receiver::AlphaDecorator(0.0f, 0x11, 0x22, 0x33));
    v.manager.setExtents(0, 0, 10, 10);
    // This first drawing makes the manager create its off-screen copy at 100 pixels wide, which
    // the larger frame must then replace.
    v.manager.displayBitmap(v.frame.get());
    EXPECT_EQ(v.window.shown(9, 9), 0x00112233u);

    v.window.clear();
    // Columns 90 to 119 lie on both sides of the old width, so a copy that stayed at 100 columns
    // would lose the last 20.
    v.manager.setExtents(90, 0, 30, 20);
    v.manager.displayBitmap(larger.get());
    EXPECT_EQ(v.window.painted(), QRect(90, 0, 30, 20));
    EXPECT_EQ(v.window.shown(119, 19), 0x00112233u) << "a column past the old width, decorated";

    // Cleared decorators: the frame buffer is shown undecorated and unclipped.
    v.window.clear();
    v.manager.clearDecorators();
    v.manager.setExtents(-1, 0, 5, 5);
    v.manager.displayBitmap(larger.get());
    // Columns -1 to 3 were asked for, and 4 of them lie in the window.
    EXPECT_EQ(v.window.painted(), QRect(0, 0, 4, 5));
    EXPECT_EQ(v.window.shown(3, 4), DrawableFixture::kFrame);
}

// A frame buffer of a depth the bitmap factory refuses (16 bits per pixel)
// leaves the manager without an off-screen copy.
TEST(DecorationManager, shows_undecorated_when_no_off_screen_bitmap_can_be_made)
{
    REQUIRE_APPLICATION_DISPLAY();
    RecordedScreen screen;
    ScreenBitmap frame(100, 20, &screen, 16);
    // The recorded screen needs its width and pixels before displayBitmap, as the frame's window
    // blit writes straight into them.
    screen.width = 100;
    screen.pixels.assign(100 * 20, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            frame.at(x, y) = DrawableFixture::kFrame;
    QWidget view;
    // The number is only compared below. The frame's blits go to the recorded screen, so it never
    // reaches the X server as a window.
    Receiver::DecorationManager manager(&view, [] { return 0x2a00007ul; });
    manager.addDecorator(new Receiver::AlphaDecorator(0.0f, 0, 0, 0));
    manager.setExtents(0, 0, 10, 10);
    TestSupport::LogCapture log;
    manager.displayBitmap(&frame);
    ASSERT_EQ(screen.blits.size(), 1u);
    EXPECT_EQ(screen.blits[0], QRect(0, 0, 10, 10));
    EXPECT_EQ(screen.windows[0], 0x2a00007ul);
    // Pixel (5, 5) was 0 at the start and a black tint would also give 0, so the frame colour
    // proves both that it was drawn and that it was not decorated.
    EXPECT_EQ(screen.pixels[5 * 100 + 5], DrawableFixture::kFrame) << "undecorated";
    EXPECT_TRUE(log.contains("unsupported size 100x20x16")) << log.text();
}

// The view's X window comes from what the view keeps, never from the widget:
// the manager draws on the thread that decodes (an Ice thread), where asking
// the widget for its window would make one there when it has none yet.
TEST(DecorationManager, draws_into_the_window_the_view_keeps_from_any_thread)
{
    REQUIRE_APPLICATION_DISPLAY();
    DrawableFixture window;
    auto frame = frameBuffer(100, 20);
    ASSERT_TRUE(frame);
    QWidget view; // no X window of its own yet
    // Atomic because the manager reads it on the drawing thread. It is declared before the
    // manager, whose function refers to it.
    std::atomic<unsigned long> kept{window.window()};
    Receiver::DecorationManager manager(&view, [&] { return kept.load(); });
    // Covers both ways of drawing on the second thread: straight from the frame first, then
    // through the off-screen copy once there is a decorator.
    std::thread drawing([&] {
        manager.setExtents(0, 0, 10, 10);
        manager.displayBitmap(frame.get());
        manager.addDecorator(new Receiver::AlphaDecorator(0.0f, 1, 2, 3));
        manager.setExtents(10, 0, 10, 10);
        manager.displayBitmap(frame.get());
    });
    // The pixmap is read only after the thread has ended, so both drawings are finished.
    drawing.join();
    // The two 10-pixel squares lie side by side, so together they give one rectangle 20 wide.
    EXPECT_EQ(window.painted(), QRect(0, 0, 20, 10));
    EXPECT_EQ(window.shown(9, 9), DrawableFixture::kFrame) << "undecorated, in the kept window";
    EXPECT_EQ(window.shown(10, 0), 0x00010203u) << "decorated, in the kept window";
    EXPECT_FALSE(view.testAttribute(Qt::WA_WState_Created)) << "the widget was asked for a window";
    // internalWinId only reports a window that exists, while winId would create one and spoil the
    // check.
    EXPECT_EQ(0u, view.internalWinId());
}
