#include "Bitmap.h"
#include "CursorShapes.h"
#include "ProgramRun.h"
#include "WaitUntil.h"
#include "X11ReceiverCursorFactoryMethod.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrender.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace Cursors;
using namespace CursorShapes;

// The cursor tests that read the X server's cursor image back through XFixes
// run in a child on an Xvfb of their own (the pointer is shared by everything
// on a display), once with RENDER and once without. They show the factory's
// QCursor as the session window does: set on a native widget under the
// pointer, made into an X cursor by Qt.

namespace {

struct CursorImage
{
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;
};

// Shows the cursor in a native widget under the pointer and reads the image
// the server shows back.
CursorImage readBack(const QCursor* cursor)
{
    Display* d = QX11Info::display();
    int event = 0, error = 0, major = 5, minor = 0;
    EXPECT_TRUE(XFixesQueryExtension(d, &event, &error));
    XFixesQueryVersion(d, &major, &minor);
    QWidget w;
    w.setAttribute(Qt::WA_NativeWindow);
    w.setGeometry(0, 0, 300, 300);
    w.setCursor(*cursor);
    w.show();
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        QCoreApplication::processEvents();
        return w.windowHandle() && w.windowHandle()->isExposed();
    }, std::chrono::seconds(30)));
    XWarpPointer(d, None, Window(w.winId()), 0, 0, 0, 0, 100, 100);
    XSync(d, False);
    CursorImage out;
    if (XFixesCursorImage* image = XFixesGetCursorImage(d)) {
        out.width = image->width;
        out.height = image->height;
        out.hotX = image->xhot;
        out.hotY = image->yhot;
        for (int i = 0; i < image->width * image->height; ++i)
            out.pixels.push_back(static_cast<uint32_t>(image->pixels[i]));
        XFree(image);
    }
    return out;
}

bool childWithRender() { return std::string(getenv("TRALVIC_CURSOR_CHILD")) == "render"; }

#define CHILD_ONLY()                                                                         \
    do {                                                                                     \
        if (!getenv("TRALVIC_CURSOR_CHILD"))                                                 \
            GTEST_SKIP() << "runs in a child process only";                                  \
        ASSERT_NE(QX11Info::display(), nullptr);                                             \
    } while (0)

constexpr uint32_t W = 0xFFFFFFFF; // white
constexpr uint32_t B = 0xFF000000; // black
constexpr uint32_t T = 0x00000000; // transparent

} // namespace

TEST(CursorReadback, server_reports_render_as_expected)
{
    CHILD_ONLY();
    int event = 0, error = 0;
    EXPECT_EQ(bool(XRenderQueryExtension(QX11Info::display(), &event, &error)), childWithRender());
}

// With RENDER the sender's colours show; without, Qt 5 makes 1-bit cursors
// only: the source bits black, the others white, where the mask is set.
TEST(CursorReadback, x11_sender_shape_shows_at_the_padded_width)
{
    CHILD_ONLY();
    X11ReceiverCursorFactoryMethod f;
    // Width 5 gives 8-pixel rows of 4 bytes; MSB first.
    auto shape = x11(5, 2, {0xA8, 0, 0, 0, 0x50, 0, 0, 0}, {0xF8, 0, 0, 0, 0x70, 0, 0, 0}, false);
    shape.hotX = 2;
    shape.hotY = 1;
    const QCursor* cursor = f.createCursor(shape);
    CursorImage got = readBack(cursor);
    f.destroyOldCursor();
    EXPECT_EQ(got.width, 8);
    EXPECT_EQ(got.height, 2);
    EXPECT_EQ(got.hotX, 2);
    EXPECT_EQ(got.hotY, 1);
    const uint32_t F = childWithRender() ? 0xFFFF8000 : B;
    const uint32_t K = childWithRender() ? 0xFF12569A : W;
    EXPECT_EQ(got.pixels, (std::vector<uint32_t>{F, K, F, K, F, T, T, T, /**/ T, F, K, F, T, T, T, T}));

    // The software bitmaps: XOR the sender's colours where shown, AND clear there.
    std::vector<uint32_t> xorPixels(16), andPixels(16);
    std::memcpy(xorPixels.data(), f.getXorBitmap()->getBitmapBits()->getBits(), 64);
    std::memcpy(andPixels.data(), f.getAndBitmap()->getBitmapBits()->getBits(), 64);
    const std::vector<uint32_t> colours = {0xFFFF8000, 0xFF12569A, 0xFFFF8000, 0xFF12569A, 0xFFFF8000, 0, 0, 0,
                                           0, 0xFFFF8000, 0xFF12569A, 0xFFFF8000, 0, 0, 0, 0};
    EXPECT_EQ(xorPixels, colours);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(andPixels[i], colours[i] ? 0u : 0xFFFFFFFFu) << i;
}

TEST(CursorReadback, windows_monochrome_shape_is_black_and_white_with_borders)
{
    CHILD_ONLY();
    X11ReceiverCursorFactoryMethod f;
    // Row 0: white, inverted x3, screen, screen. Row 1: black x2, screen x4.
    const QCursor* cursor = f.createCursor(windowsMono(6, 2, {0x7C, 0x3C}, {0xF0, 0x00}));
    CursorImage got = readBack(cursor);
    f.destroyOldCursor();
    ASSERT_EQ(got.width, 6);
    EXPECT_EQ(got.pixels, (std::vector<uint32_t>{W, B, B, B, W, T, /**/ B, B, T, T, T, T}));
}

TEST(CursorReadback, windows_colour_shape_uses_render_when_there)
{
    CHILD_ONLY();
    X11ReceiverCursorFactoryMethod f;
    if (childWithRender()) {
        // AND bits 0 1 0 / 0 0 1: colours where clear, transparent where set.
        const QCursor* cursor = f.createCursor(windowsColour(
            3, 2, {0x40, 0x20}, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456, 0x00FFFFFF, 0x0}, false));
        CursorImage got = readBack(cursor);
        f.destroyOldCursor();
        EXPECT_EQ(got.pixels, (std::vector<uint32_t>{0xFFFF0000, T, 0xFF0000FF, 0xFF123456, 0xFFFFFFFF, T}));
    } else {
        // Without RENDER: black and white from the XOR image's light and dark.
        const QCursor* cursor = f.createCursor(windowsColour(
            3, 1, {0x00}, {0x00FFFFFF, 0x00000000, 0x00FFFFFF}, false));
        CursorImage got = readBack(cursor);
        f.destroyOldCursor();
        EXPECT_EQ(got.pixels, (std::vector<uint32_t>{W, B, W}));
    }
}

TEST(CursorReadback, windows_alpha_shape_keeps_its_alpha)
{
    CHILD_ONLY();
    if (!childWithRender())
        GTEST_SKIP() << "alpha needs RENDER";
    X11ReceiverCursorFactoryMethod f;
    const QCursor* cursor =
        f.createCursor(windowsColour(2, 2, {}, {0xFF102030, 0x80FF0000, 0x00FFFFFF, 0x40404040}, true));
    CursorImage got = readBack(cursor);
    f.destroyOldCursor();
    ASSERT_EQ(got.pixels.size(), 4u);
    std::vector<uint32_t> want = {0xFF102030, 0x80800000, 0x00000000, 0x40101010};
    for (size_t i = 0; i < 4; ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            int g = int(got.pixels[i] >> shift & 0xFF), w = int(want[i] >> shift & 0xFF);
            EXPECT_LE(std::abs(g - w), 1) << "pixel " << i << " byte " << shift / 8;
        }
    }
}

TEST(CursorReadback, one_bit_xor_image_is_two_colour_even_with_render)
{
    CHILD_ONLY();
    X11ReceiverCursorFactoryMethod f;
    const QCursor* cursor = f.createCursor(windowsMono(2, 1, {0x00}, {0x40}));
    CursorImage got = readBack(cursor);
    f.destroyOldCursor();
    EXPECT_EQ(got.pixels, (std::vector<uint32_t>{B, W}));
}

namespace {

void runChild(const std::vector<std::string>& xvfbArguments, const char* mode)
{
    TestSupport::XvfbServer server(xvfbArguments);
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not available";
    auto result = TestSupport::runProgram(TestSupport::selfPath(), {"--gtest_filter=CursorReadback.*"},
                                          {{"DISPLAY", server.name()}, {"TRALVIC_CURSOR_CHILD", mode}},
                                          "", 60000);
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
}

} // namespace

TEST(CursorOnX, shapes_read_back_through_xfixes_with_render)
{
    runChild({"-screen", "0", "640x480x24", "-nolisten", "tcp"}, "render");
}

TEST(CursorOnX, shapes_read_back_through_xfixes_without_render)
{
    runChild({"-screen", "0", "640x480x24", "-nolisten", "tcp", "-extension", "RENDER"}, "norender");
}
