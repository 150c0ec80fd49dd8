#include "Bitmap.h"
#include "CursorShapes.h"
#include "ProgramRun.h"
#include "ReceiverCursor.h"
#include "X11ReceiverCursorFactoryMethod.h"
#include "XCursorBuilder.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace Cursors;
using namespace CursorShapes;

// The cursor tests that read the X server's cursor image back through XFixes
// run in a child on an Xvfb of their own (the pointer is shared by everything
// on a display), once with RENDER and once without.

namespace {

struct CursorImage
{
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;
};

// Shows the cursor in a window under the pointer and reads the image back.
CursorImage readBack(const ReceiverCursor* cursor)
{
    Display* d = QX11Info::display();
    int event = 0, error = 0, major = 5, minor = 0;
    EXPECT_TRUE(XFixesQueryExtension(d, &event, &error));
    XFixesQueryVersion(d, &major, &minor);
    Window root = DefaultRootWindow(d);
    Window w = XCreateSimpleWindow(d, root, 0, 0, 300, 300, 0, 0, 0);
    XMapRaised(d, w);
    XSync(d, False);
    cursor->showIn(w);
    XWarpPointer(d, None, w, 0, 0, 0, 0, 100, 100);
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
    XDestroyWindow(d, w);
    XSync(d, False);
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
    EXPECT_EQ(XCursorBuilder::hasRender(QX11Info::display()), childWithRender());
}

TEST(CursorReadback, x11_sender_shape_shows_its_colours_at_the_padded_width)
{
    CHILD_ONLY();
    X11ReceiverCursorFactoryMethod f(QX11Info::display());
    // Width 5 gives 8-pixel rows of 4 bytes; MSB first.
    auto shape = x11(5, 2, {0xA8, 0, 0, 0, 0x50, 0, 0, 0}, {0xF8, 0, 0, 0, 0x70, 0, 0, 0}, false);
    shape.hotX = 2;
    shape.hotY = 1;
    ReceiverCursor* cursor = f.createCursor(shape);
    ASSERT_NE(cursor->handle(), 0u);
    CursorImage got = readBack(cursor);
    EXPECT_EQ(got.width, 8);
    EXPECT_EQ(got.height, 2);
    EXPECT_EQ(got.hotX, 2);
    EXPECT_EQ(got.hotY, 1);
    const uint32_t F = 0xFFFF8000, K = 0xFF12569A;
    EXPECT_EQ(got.pixels, (std::vector<uint32_t>{F, K, F, K, F, T, T, T, /**/ T, F, K, F, T, T, T, T}));

    // The software bitmaps agree with the server: XOR where shown, AND clear there.
    std::vector<uint32_t> xorPixels(16), andPixels(16);
    std::memcpy(xorPixels.data(), f.getXorBitmap()->bits(), 64);
    std::memcpy(andPixels.data(), f.getAndBitmap()->bits(), 64);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(xorPixels[i], got.pixels[i]) << i;
        EXPECT_EQ(andPixels[i], got.pixels[i] ? 0u : 0xFFFFFFFFu) << i;
    }
}

TEST(CursorReadback, windows_monochrome_shape_is_black_and_white_with_borders)
{
    CHILD_ONLY();
    X11ReceiverCursorFactoryMethod f(QX11Info::display());
    // Row 0: white, inverted x3, screen, screen. Row 1: black x2, screen x4.
    ReceiverCursor* cursor = f.createCursor(windowsMono(6, 2, {0x7C, 0x3C}, {0xF0, 0x00}));
    f.destroyOldCursor();
    CursorImage got = readBack(cursor);
    ASSERT_EQ(got.width, 6);
    EXPECT_EQ(got.pixels, (std::vector<uint32_t>{W, B, B, B, W, T, /**/ B, B, T, T, T, T}));
}

TEST(CursorReadback, windows_colour_shape_uses_render_when_there)
{
    CHILD_ONLY();
    X11ReceiverCursorFactoryMethod f(QX11Info::display());
    if (childWithRender()) {
        // AND bits 0 1 0 / 0 0 1: colours where clear, transparent where set.
        ReceiverCursor* cursor = f.createCursor(windowsColour(
            3, 2, {0x40, 0x20}, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456, 0x00FFFFFF, 0x0}, false));
        CursorImage got = readBack(cursor);
        EXPECT_EQ(got.pixels, (std::vector<uint32_t>{0xFFFF0000, T, 0xFF0000FF, 0xFF123456, 0xFFFFFFFF, T}));
    } else {
        // Without RENDER: black and white from the XOR image's light and dark.
        ReceiverCursor* cursor = f.createCursor(windowsColour(
            3, 1, {0x00}, {0x00FFFFFF, 0x00000000, 0x00FFFFFF}, false));
        CursorImage got = readBack(cursor);
        EXPECT_EQ(got.pixels, (std::vector<uint32_t>{W, B, W}));
    }
}

TEST(CursorReadback, windows_alpha_shape_keeps_its_alpha)
{
    CHILD_ONLY();
    if (!childWithRender())
        GTEST_SKIP() << "alpha needs RENDER";
    X11ReceiverCursorFactoryMethod f(QX11Info::display());
    ReceiverCursor* cursor =
        f.createCursor(windowsColour(2, 2, {}, {0xFF102030, 0x80FF0000, 0x00FFFFFF, 0x40404040}, true));
    CursorImage got = readBack(cursor);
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
    X11ReceiverCursorFactoryMethod f(QX11Info::display());
    ReceiverCursor* cursor = f.createCursor(windowsMono(2, 1, {0x00}, {0x40}));
    CursorImage got = readBack(cursor);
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
