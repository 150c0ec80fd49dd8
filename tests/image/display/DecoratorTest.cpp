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

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using Utilities::Bitmap;

namespace {

// What reached the "window": one pixel array of the frame's size.
struct Screen
{
    int width = 0;
    std::vector<uint32_t> pixels;
    std::vector<QRect> blits;
    std::vector<unsigned long> windows;
};

// A heap bitmap whose window blits land in a Screen.
class ScreenBitmap final : public Bitmap
{
public:
    ScreenBitmap(int width, int height, Screen* screen) : Bitmap(width, height, 32), m_screen(screen)
    {
        m_storage.assign(size_t(width) * size_t(height), 0);
        m_bits = reinterpret_cast<unsigned char*>(m_storage.data());
    }
    void bltToWindow(unsigned long window, int srcX, int srcY, int dstX, int dstY, int width, int height,
                     BitmapRasterOp) override
    {
        m_screen->blits.push_back(QRect(dstX, dstY, width, height));
        m_screen->windows.push_back(window);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int sx = srcX + x, sy = srcY + y;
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

    uint32_t& at(int x, int y) { return m_storage[size_t(y) * size_t(m_width) + size_t(x)]; }

private:
    Screen* m_screen;
    std::vector<uint32_t> m_storage;
};

class ScreenFactory final : public Utilities::ReceiverBitmapFactory
{
public:
    explicit ScreenFactory(Screen* screen) : m_screen(screen) {}
    Bitmap* createBitmap(int width, int height, int) override
    {
        if (fail)
            return nullptr;
        ++made;
        return new ScreenBitmap(width, height, m_screen);
    }
    bool fail = false;
    int made = 0;

private:
    Screen* m_screen;
};

struct Fixture
{
    explicit Fixture(int width = 100, int height = 20, uint32_t fill = 0x00C8C8C8)
        : factory(&screen), frame(width, height, &screen), manager(nullptr, {}, &factory)
    {
        screen.width = width;
        screen.pixels.assign(size_t(width) * size_t(height), 0xDEADBEEF);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame.at(x, y) = fill;
    }
    uint32_t shown(int x, int y) const { return screen.pixels[size_t(y) * size_t(screen.width) + size_t(x)]; }

    Screen screen;
    ScreenFactory factory;
    ScreenBitmap frame;
    Receiver::DecorationManager manager;
};

// A 256 x 1 bitmap whose pixel i has every byte i.
std::vector<uint32_t> rampThrough(Receiver::BitmapDecorator& d)
{
    Screen s;
    ScreenBitmap b(256, 1, &s);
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
    Screen s;
    ScreenBitmap b(3, 1, &s);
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
        b.at(0, 0) = c.in;
        b.at(1, 0) = c.in;
        b.at(2, 0) = c.in;
        d.decorateBitmap(&b, 1, 0, 1, 1);
        EXPECT_EQ(b.at(1, 0), c.out) << c.alpha;
        EXPECT_EQ(b.at(0, 0), c.in) << "outside the rectangle";
        EXPECT_EQ(b.at(2, 0), c.in) << "outside the rectangle";
    }
}

TEST(AlphaDecorator, changed_alpha_or_colour_equals_a_new_decorator)
{
    Receiver::AlphaDecorator changed(0.9f, 1, 2, 3);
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
    Receiver::ImageOverlayDecorator d(image);
    for (auto [under, left, right] : {std::tuple{0x00FFFFFFu, 0x001F1F1Fu, 0x00FDFDFDu},
                                      std::tuple{0x00000000u, 0x00000000u, 0x00DEDEDEu}}) {
        Screen s;
        ScreenBitmap b(4, 3, &s);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                b.at(x, y) = under;
        d.decorateBitmap(&b, 0, 0, 1, 1);
        EXPECT_EQ(b.at(0, 0), under) << "not touched: no drawing";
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
        int left, top; // -1: nothing drawn
    } cases[] = {{301, 100, 1024, 768, 361, 334}, {64, 32, 64, 32, 0, 0}, {65, 32, 64, 32, -1, -1}};
    for (const Case& c : cases) {
        QImage image(c.imageW, c.imageH, QImage::Format_ARGB32);
        image.fill(0xFFFFFFFF);
        Receiver::ImageOverlayDecorator d(image);
        Screen s;
        ScreenBitmap b(c.bitmapW, c.bitmapH, &s);
        TestSupport::LogCapture log(5);
        d.decorateBitmap(&b, 0, 0, c.bitmapW, c.bitmapH);
        if (c.left < 0) {
            EXPECT_TRUE(log.contains("ImageOverlayDecorator: image dimensions exceed display bitmap"));
            EXPECT_EQ(b.at(0, 0), 0u);
            continue;
        }
        EXPECT_EQ(b.at(c.left, c.top), 0x00DEDEDEu);
        EXPECT_EQ(b.at(c.left + c.imageW - 1, c.top + c.imageH - 1), 0x00DEDEDEu);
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
    Screen s;
    ScreenBitmap b(2, 2, &s);
    loaded.decorateBitmap(&b, 0, 0, 2, 2);
    EXPECT_EQ(b.at(1, 1), 0x00DEDEDEu);

    TestSupport::LogCapture log(5);
    Receiver::ImageOverlayDecorator missing(QString::fromStdString(dir.file("none.png")));
    missing.decorateBitmap(&b, 0, 0, 2, 2);
    EXPECT_TRUE(log.contains("ImageOverlayDecorator: unable to load image file " + dir.file("none.png")));
    EXPECT_TRUE(log.contains("ImageOverlayDecorator: invalid image specified"));
    EXPECT_EQ(b.at(1, 1), 0x00DEDEDEu);
}

TEST(DecorationManager, shows_the_frame_buffer_directly_without_decorators)
{
    Fixture f;
    f.manager.setExtents(-5, 2, 20, 3);
    f.manager.displayBitmap(&f.frame);
    ASSERT_EQ(f.screen.blits.size(), 1u);
    EXPECT_EQ(f.screen.blits[0], QRect(-5, 2, 20, 3)) << "unclipped";
    EXPECT_EQ(f.factory.made, 0);
    EXPECT_EQ(f.shown(0, 2), 0x00C8C8C8u);
}

TEST(DecorationManager, decorates_a_clipped_copy_and_keeps_the_frame_buffer)
{
    Fixture f;
    f.manager.addDecorator(new Receiver::AlphaDecorator(0.0f, 1, 2, 3));
    f.manager.addDecorator(new Receiver::AlphaDecorator(0.5f, 255, 255, 255));
    f.manager.setExtents(-10, 0, 50, 20);
    f.manager.displayBitmap(&f.frame);
    EXPECT_EQ(f.manager.extents(), QRect(0, 0, 40, 20));
    ASSERT_EQ(f.screen.blits.size(), 1u);
    EXPECT_EQ(f.screen.blits[0], QRect(0, 0, 40, 20));
    // In order: painted (1, 2, 3), then halfway to white.
    EXPECT_EQ(f.shown(0, 0), 0x007F8080u);
    EXPECT_EQ(f.shown(39, 19), 0x007F8080u);
    EXPECT_EQ(f.shown(40, 0), 0xDEADBEEFu) << "column 40 is not shown";
    EXPECT_EQ(f.frame.at(0, 0), 0x00C8C8C8u) << "the frame buffer stays as it was";

    // Past the right edge: nothing to show.
    f.manager.setExtents(100, 0, 10, 10);
    f.manager.displayBitmap(&f.frame);
    EXPECT_EQ(f.manager.extents(), QRect(0, 0, 0, 0));
    EXPECT_TRUE(f.screen.blits.back().isEmpty());
    EXPECT_EQ(f.factory.made, 1);
    // So far off that the cut size leaves the int range: nothing either.
    f.manager.setExtents(-2000000000, 0, -2000000000, 10);
    f.manager.displayBitmap(&f.frame);
    EXPECT_EQ(f.manager.extents(), QRect(0, 0, 0, 0));
    EXPECT_TRUE(f.screen.blits.back().isEmpty());
}

TEST(DecorationManager, off_screen_bitmap_follows_the_frame_size)
{
    Fixture f;
    f.manager.addDecorator(new Receiver::AlphaDecorator(1.0f, 0, 0, 0));
    f.manager.setExtents(0, 0, 10, 10);
    f.manager.displayBitmap(&f.frame);
    Bitmap* first = f.manager.offscreenBitmap();
    f.manager.displayBitmap(&f.frame);
    EXPECT_EQ(f.manager.offscreenBitmap(), first);
    EXPECT_EQ(f.factory.made, 1);

    ScreenBitmap larger(120, 20, &f.screen);
    f.screen.width = 120;
    f.screen.pixels.assign(120 * 20, 0);
    f.manager.displayBitmap(&larger);
    EXPECT_EQ(f.factory.made, 2);
    EXPECT_EQ(f.manager.offscreenBitmap()->getWidth(), 120);

    // Cleared decorators: shown undecorated, the off-screen bitmap kept.
    Bitmap* kept = f.manager.offscreenBitmap();
    f.manager.clearDecorators();
    f.manager.setExtents(-1, 0, 5, 5);
    f.manager.displayBitmap(&larger);
    EXPECT_EQ(f.screen.blits.back(), QRect(-1, 0, 5, 5));
    EXPECT_EQ(f.manager.offscreenBitmap(), kept);
}

TEST(DecorationManager, shows_undecorated_when_no_off_screen_bitmap_can_be_made)
{
    Fixture f;
    f.factory.fail = true;
    f.manager.addDecorator(new Receiver::AlphaDecorator(0.0f, 0, 0, 0));
    f.manager.setExtents(0, 0, 10, 10);
    f.manager.displayBitmap(&f.frame);
    ASSERT_EQ(f.screen.blits.size(), 1u);
    EXPECT_EQ(f.shown(5, 5), 0x00C8C8C8u);
}

// The view's X window comes from what the view keeps, never from the widget:
// the manager draws on the thread that decodes (an Ice thread), where asking
// the widget for its window would make one there when it has none yet.
TEST(DecorationManager, draws_into_the_window_the_view_keeps_from_any_thread)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "no X display";
    Screen screen;
    ScreenFactory factory(&screen);
    ScreenBitmap frame(100, 20, &screen);
    screen.width = 100;
    screen.pixels.assign(100 * 20, 0);
    QWidget view;  // no X window of its own yet
    std::atomic<unsigned long> kept{0x2a00007};
    Receiver::DecorationManager manager(&view, [&] { return kept.load(); }, &factory);
    std::thread drawing([&] {
        manager.setExtents(0, 0, 10, 10);
        manager.displayBitmap(&frame);
        manager.addDecorator(new Receiver::AlphaDecorator(0.5f, 1, 2, 3));
        manager.displayBitmap(&frame);
    });
    drawing.join();
    EXPECT_EQ(screen.windows, (std::vector<unsigned long>{0x2a00007, 0x2a00007}));
    EXPECT_FALSE(view.testAttribute(Qt::WA_WState_Created)) << "the widget was asked for a window";
    EXPECT_EQ(0u, view.internalWinId());
}
