#include "Bitmap.h"
#include "LogCapture.h"
#include "NamedDisplay.h"
#include "X11ReceiverBitmapFactory.h"
#include "X11Utilities.h"
#include "XvfbGuard.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using Utilities::Bitmap;
using Utilities::X11ReceiverBitmapFactory;
using Utilities::X11Utilities;

namespace {

struct NameCase {
    const char* name;
    bool local;
};

class LocalDisplayName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LocalDisplayName, decides_by_host_part)
{
    const TestSupport::NamedDisplay display(GetParam().name);
    EXPECT_EQ(GetParam().local, X11Utilities::isLocalDisplay(display.get())) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalDisplayName, ::testing::Values(
    NameCase{":0", true}, NameCase{":0.1", true}, NameCase{"unix:0", true},
    NameCase{"local:3", true}, NameCase{"localhost:10.0", true}, NameCase{"shmlink:0", true},
    NameCase{"/tmp/.X11-unix/X0", false}, NameCase{"", true},
    NameCase{"remote-host.invalid:0", false}, NameCase{"192.0.2.7:0", false},
    NameCase{"localhostx:0", false}));

TEST(X11ReceiverBitmapFactory, shared_memory_only_for_a_local_server_with_mit_shm)
{
    using F = X11ReceiverBitmapFactory;
    const F::Mode a = F::Mode::Automatic;
    EXPECT_EQ(F::Kind::MitShmPixmap, F::chooseKind(a, true, true, true));
    EXPECT_EQ(F::Kind::MitShmImage, F::chooseKind(a, true, true, false));
    EXPECT_EQ(F::Kind::PlainImage, F::chooseKind(a, true, false, false));
    EXPECT_EQ(F::Kind::PlainImage, F::chooseKind(a, false, true, true));  // remote, even with MIT-SHM
    EXPECT_EQ(F::Kind::PlainImage, F::chooseKind(F::Mode::PlainImageOnly, true, true, true));
}

TEST(LocalDisplayName, this_machines_own_name_is_local)
{
    char host[256] = {0};
    ASSERT_EQ(0, gethostname(host, sizeof host - 1));
    const TestSupport::NamedDisplay display(std::string(host) + ":0");
    EXPECT_TRUE(X11Utilities::isLocalDisplay(display.get()));
}

using TestSupport::openDisplay;

// An X connection and a mapped window of our own for each test.
class X11BitmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestSupport::haveXDisplay())
            return;
        m_display = openDisplay();
        ASSERT_NE(nullptr, m_display);
        m_window = TestSupport::mapUnmanagedWindow(m_display, 0, 0, 64, 48, 0,
                                                   TestSupport::WindowPixels::OffScreen);
    }
    void TearDown() override
    {
        if (m_display) {
            XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
    }

    std::uint32_t readWindowPixel(int x, int y)
    {
        XImage* image = XGetImage(m_display, m_window, x, y, 1, 1, AllPlanes, ZPixmap);
        EXPECT_NE(nullptr, image);
        if (!image)
            return 0xdeadbeef;
        const auto v = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xffffff);
        XDestroyImage(image);
        return v;
    }

    static void paint(Bitmap& b, std::uint32_t base = 0x55u)
    {
        for (int y = 0; y < b.getHeight(); ++y)
            for (int x = 0; x < b.getWidth(); ++x) {
                const std::uint32_t v = 0x00010000u * static_cast<std::uint32_t>(x) + 0x100u * static_cast<std::uint32_t>(y) + base;
                std::memcpy(b.bits() + (static_cast<std::size_t>(y) * b.getWidth() + x) * 4, &v, 4);
            }
    }

    void fillWindow(std::uint32_t pixel)
    {
        GC gc = XCreateGC(m_display, m_window, 0, nullptr);
        XSetForeground(m_display, gc, pixel);
        XFillRectangle(m_display, m_window, gc, 0, 0, 64, 48);
        XFreeGC(m_display, gc);
        XSync(m_display, False);
    }

    // True when the server has answered every request sent on m_display.
    bool synced() { return LastKnownRequestProcessed(m_display) == NextRequest(m_display) - 1; }

    // Draws a bitmap of the given kind and checks the window shows its pixels,
    // each blit finished by the server when it returns, and how the variant
    // cuts a rectangle: an image to its own size on both sides, a pixmap not at all.
    void drawsIntoWindow(X11ReceiverBitmapFactory::Mode mode, X11ReceiverBitmapFactory::Kind want)
    {
        X11ReceiverBitmapFactory factory(m_display, mode);
        std::unique_ptr<Bitmap> b(factory.createBitmap(32, 24, 32));
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(want, X11ReceiverBitmapFactory::kindOf(b.get()));
        // New pixels are black, the sharing probe's included.
        for (std::size_t i = 0; i < b->byteSize(); ++i)
            ASSERT_EQ(0, b->readBits()[i]) << i;
        paint(*b);
        b->bltToWindow(m_window, 0, 0, 0, 0, 32, 24, Bitmap::RasterCopy);
        EXPECT_TRUE(synced()) << "a blit returns once the server has done it";
        // Pixels written after the blit never reach the window.
        paint(*b, 0xA0u);
        EXPECT_EQ(0x00000055u, readWindowPixel(0, 0));
        EXPECT_EQ(0x001f1755u, readWindowPixel(31, 23));
        paint(*b);
        // A partial blit: source (4, 2) of 3 x 3 to (20, 15).
        b->bltToWindow(m_window, 4, 2, 20, 15, 3, 3, Bitmap::RasterCopy);
        EXPECT_EQ(0x00040255u, readWindowPixel(20, 15));
        EXPECT_EQ(0x00060455u, readWindowPixel(22, 17));
        // A source origin at -10 and width 50: 40 columns from column 0, drawn
        // 10 columns further right (cut at the bitmap's width of 32 there).
        // (A pixmap's copy gets it all: where the source lies outside the
        // pixmap the server paints the window's background, black.)
        const bool image = want != X11ReceiverBitmapFactory::Kind::MitShmPixmap;
        fillWindow(0x00abcdefu);
        b->bltToWindow(m_window, -10, 0, 0, 20, 50, 1, Bitmap::RasterCopy);
        EXPECT_EQ(image ? 0x00abcdefu : 0u, readWindowPixel(9, 20));
        EXPECT_EQ(0x00000055u, readWindowPixel(10, 20));
        EXPECT_EQ(0x00150055u, readWindowPixel(31, 20));
        EXPECT_EQ(image ? 0x00abcdefu : 0x00160055u, readWindowPixel(32, 20));
        // Source (1, 1) of 8 x 8 to (28, 20): an image stops at its own width
        // and height in the window too, whatever the window's size.
        fillWindow(0x00abcdefu);
        b->bltToWindow(m_window, 1, 1, 28, 20, 8, 8, Bitmap::RasterCopy);
        EXPECT_EQ(0x00040455u, readWindowPixel(31, 23));
        EXPECT_EQ(image ? 0x00abcdefu : 0x00080855u, readWindowPixel(35, 27));
        EXPECT_EQ(image ? 0x00abcdefu : 0x00050555u, readWindowPixel(32, 24));
        // Rectangles that leave nothing to draw: an image sends nothing and
        // does not sync; a pixmap passes each on to the server as it is.
        struct Empty
        {
            int srcX, srcY, dstX, dstY, width, height;
        } empties[] = {
            {40, 0, 0, 0, 8, 8}, {0, 30, 0, 0, 8, 8}, {-20, 0, 0, 0, 8, 8},
            {0, 0, 32, 0, 8, 8}, {0, 0, 0, 24, 8, 8},
        };
        for (const Empty& e : empties) {
            const unsigned long before = NextRequest(m_display);
            b->bltToWindow(m_window, e.srcX, e.srcY, e.dstX, e.dstY, e.width, e.height,
                           Bitmap::RasterCopy);
            EXPECT_EQ(image, NextRequest(m_display) == before)
                << e.srcX << "," << e.srcY << " to " << e.dstX << "," << e.dstY;
        }
        if (image) {
            for (int size : {0, -1}) {
                const unsigned long before = NextRequest(m_display);
                b->bltToWindow(m_window, 0, 0, 0, 0, size, 8, Bitmap::RasterCopy);
                b->bltToWindow(m_window, 0, 0, 0, 0, 8, size, Bitmap::RasterCopy);
                EXPECT_EQ(before, NextRequest(m_display)) << size;
            }
        }
    }

    Display* m_display = nullptr;
    Window m_window = 0;
};

TEST_F(X11BitmapTest, local_display_uses_shared_memory_and_shows_pixels)
{
    REQUIRE_X_DISPLAY();
    ASSERT_TRUE(X11Utilities::isLocalDisplay(m_display));
    ASSERT_TRUE(X11Utilities::isMitShmExt(m_display)) << "the test X server has no MIT-SHM";
    const auto want = X11Utilities::isMitShmPixmap(m_display) ? X11ReceiverBitmapFactory::Kind::MitShmPixmap
                                                              : X11ReceiverBitmapFactory::Kind::MitShmImage;
    drawsIntoWindow(X11ReceiverBitmapFactory::Mode::Automatic, want);
}

// A session's frame buffer is made anew at every connect: what the server
// offers and whether it reads our memory is asked for the first bitmap of a
// display only, and a later one still draws. (A fresh display, so that no
// earlier bitmap has asked for it already.)
TEST_F(X11BitmapTest, later_bitmaps_of_a_display_ask_the_server_nothing_again)
{
    REQUIRE_X_DISPLAY();
    ASSERT_TRUE(X11Utilities::isMitShmExt(m_display)) << "the test X server has no MIT-SHM";
    X11ReceiverBitmapFactory factory(m_display);
    const auto requestsFor = [&](std::unique_ptr<Bitmap>& made) {
        const unsigned long before = NextRequest(m_display);
        made.reset(factory.createBitmap(32, 24, 32));
        return NextRequest(m_display) - before;
    };
    std::unique_ptr<Bitmap> first;
    std::unique_ptr<Bitmap> second;
    const unsigned long firstRequests = requestsFor(first);
    const unsigned long secondRequests = requestsFor(second);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(X11ReceiverBitmapFactory::kindOf(first.get()), X11ReceiverBitmapFactory::kindOf(second.get()));
    // The first: version and extension questions, two sharing probes of a
    // read-back each; the second: its segment and its picture only.
    EXPECT_LE(secondRequests + 6, firstRequests) << firstRequests << " then " << secondRequests;
    first.reset();
    paint(*second);
    second->bltToWindow(m_window, 0, 0, 0, 0, 32, 24, Bitmap::RasterCopy);
    EXPECT_EQ(0x001f1755u, readWindowPixel(31, 23));
}

TEST_F(X11BitmapTest, shared_image_shows_pixels_and_cuts_to_its_own_size)
{
    REQUIRE_X_DISPLAY();
    ASSERT_TRUE(X11Utilities::isMitShmExt(m_display)) << "the test X server has no MIT-SHM";
    drawsIntoWindow(X11ReceiverBitmapFactory::Mode::SharedImageOnly,
                    X11ReceiverBitmapFactory::Kind::MitShmImage);
}

TEST_F(X11BitmapTest, plain_image_shows_pixels_without_shared_memory)
{
    REQUIRE_X_DISPLAY();
    drawsIntoWindow(X11ReceiverBitmapFactory::Mode::PlainImageOnly,
                    X11ReceiverBitmapFactory::Kind::PlainImage);
}

// The System V shared-memory segments this process has attached.
int attachedSegments()
{
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        count += line.find("/SYSV") != std::string::npos;
    return count;
}

// A frame buffer's pages are made present as it is made; it draws, and gives
// its segment back when deleted.
TEST_F(X11BitmapTest, frame_buffer_made_present_draws_and_frees_its_segment)
{
    REQUIRE_X_DISPLAY();
    ASSERT_TRUE(X11Utilities::isMitShmExt(m_display)) << "the test X server has no MIT-SHM";
    const int segments = attachedSegments();
    for (auto mode : {X11ReceiverBitmapFactory::Mode::Automatic,
                      X11ReceiverBitmapFactory::Mode::SharedImageOnly}) {
        X11ReceiverBitmapFactory factory(m_display, mode);
        std::unique_ptr<Bitmap> b(factory.createBitmap(1024, 768, 32));
        EXPECT_NE(nullptr, b);
        if (b) {
            EXPECT_NE(X11ReceiverBitmapFactory::Kind::PlainImage,
                      X11ReceiverBitmapFactory::kindOf(b.get()));
            EXPECT_EQ(segments + 1, attachedSegments());
            paint(*b);
            b->bltToWindow(m_window, 0, 0, 0, 0, 64, 48, Bitmap::RasterCopy);
            EXPECT_EQ(0x003f2f55u, readWindowPixel(63, 47));
            b.reset();
        }
        EXPECT_EQ(segments, attachedSegments()) << "a segment left behind";
    }
}

TEST_F(X11BitmapTest, and_xor_blits_combine_with_the_window)
{
    REQUIRE_X_DISPLAY();
    X11ReceiverBitmapFactory factory(m_display);
    std::unique_ptr<Bitmap> b(factory.createBitmap(4, 4, 32));
    ASSERT_NE(nullptr, b);
    const std::uint32_t v = 0x00f0f0f0u;
    for (int i = 0; i < 16; ++i)
        std::memcpy(b->bits() + 4 * i, &v, 4);
    b->bltToWindow(m_window, 0, 0, 0, 0, 4, 4, Bitmap::RasterCopy);
    b->bltToWindow(m_window, 0, 0, 0, 0, 4, 4, Bitmap::RasterXor);
    EXPECT_EQ(0u, readWindowPixel(1, 1));
    TestSupport::LogCapture log(2);
    b->bltToWindow(m_window, 0, 0, 0, 0, 4, 4, Bitmap::RasterPerPixelAlpha);
    EXPECT_TRUE(log.contains("X11Bitmap::bltToWindow: Per pixel alpha not supported."));
}

TEST_F(X11BitmapTest, reads_the_screen_back_into_a_bitmap)
{
    REQUIRE_X_DISPLAY();
    std::uint32_t base = 0x10u;
    for (auto mode : {X11ReceiverBitmapFactory::Mode::Automatic, X11ReceiverBitmapFactory::Mode::PlainImageOnly}) {
        base += 0x20u;
        X11ReceiverBitmapFactory factory(m_display, mode);
        // Window blits of an image are cut at its own size on both sides: the
        // source is large enough to reach the spot on the root window.
        std::unique_ptr<Bitmap> source(factory.createBitmap(400, 300, 32));
        std::unique_ptr<Bitmap> copy(factory.createBitmap(8, 8, 32));
        ASSERT_TRUE(source && copy);
        paint(*source, base);
        // Straight onto the root window, where our redirected windows never show.
        const int rootX = 300, rootY = 200;
        source->bltToWindow(XDefaultRootWindow(m_display), 0, 0, rootX, rootY, 8, 8, Bitmap::RasterCopy);
        copy->bltFromDisplay(rootX + 2, rootY + 3, 0, 0, 4, 4);
        std::uint32_t v;
        std::memcpy(&v, copy->readBits(), 4);
        EXPECT_EQ(0x00020300u + base, v & 0xffffff);
        // Outside the screen: cut, never an X error.
        copy->bltFromDisplay(-100000, 5000000, 0, 0, 8, 8);
    }
}

TEST_F(X11BitmapTest, refuses_sizes_other_than_32_bits_and_absurd_ones)
{
    REQUIRE_X_DISPLAY();
    TestSupport::LogCapture log(2);
    X11ReceiverBitmapFactory factory(m_display);
    EXPECT_EQ(nullptr, factory.createBitmap(16, 16, 24));
    EXPECT_EQ(nullptr, factory.createBitmap(0, 16, 32));
    EXPECT_EQ(nullptr, factory.createBitmap(100000, 100000, 32));
    EXPECT_TRUE(log.contains("X11ReceiverBitmapFactory::createBitmap Failed to create bitmap: "));
}

// An X server that cannot see this process's shared memory, as a display
// forwarded from another host: Xvfb in an IPC namespace of its own. It calls
// itself local and offers MIT-SHM, yet every segment we make is foreign to it.
class ForeignMemoryServer
{
public:
    ForeignMemoryServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            if (fds[0] != 3)
                ::close(fds[0]);
            dup2(fds[1], 3);  // closes the read end when that was 3
            execlp("unshare", "unshare", "--ipc", "Xvfb", "-displayfd", "3", "-nolisten", "tcp",
                   "-screen", "0", "320x240x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        char number[16] = {0};
        const ssize_t n = m_pid > 0 ? read(fds[0], number, sizeof number - 1) : -1;
        ::close(fds[0]);
        if (n > 0)
            m_name = ":" + std::string(number, static_cast<std::size_t>(n - (number[n - 1] == '\n')));
    }
    ~ForeignMemoryServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // Empty when the server could not be started (no unshare permission).
    const std::string& name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

TEST(X11ReceiverBitmapFactory, server_that_cannot_share_memory_gets_no_bitmap)
{
    REQUIRE_X_DISPLAY();
    // A private server can lose its display number to other servers that tests
    // start at the same time: try a few times before giving up on this case.
    std::unique_ptr<ForeignMemoryServer> server;
    Display* display = nullptr;
    for (int attempt = 0; attempt < 3 && !display; ++attempt) {
        server = std::make_unique<ForeignMemoryServer>();
        if (!server->name().empty())
            display = openDisplay(server->name().c_str());
    }
    if (!display)
        GTEST_SKIP() << "cannot start Xvfb in an IPC namespace of its own";
    ASSERT_TRUE(X11Utilities::isLocalDisplay(display));
    ASSERT_TRUE(X11Utilities::isMitShmExt(display));
    // Never a bitmap that shows the server's memory instead of ours, nor a
    // plain image in its place: no bitmap, and one line saying why, each time.
    X11ReceiverBitmapFactory factory(display);
    for (int attempt = 0; attempt < 2; ++attempt) {
        TestSupport::LogCapture log(2);
        EXPECT_EQ(nullptr, factory.createBitmap(16, 16, 32)) << attempt;
        ASSERT_EQ(1u, log.lines().size()) << log.text();
        EXPECT_TRUE(log.contains("X11ReceiverBitmapFactory::createBitmap Failed to create bitmap: "))
            << log.text();
    }
    // A plain image, asked for as such, still shows what this process writes.
    X11ReceiverBitmapFactory plain(display, X11ReceiverBitmapFactory::Mode::PlainImageOnly);
    std::unique_ptr<Bitmap> bitmap(plain.createBitmap(16, 16, 32));
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(X11ReceiverBitmapFactory::Kind::PlainImage, X11ReceiverBitmapFactory::kindOf(bitmap.get()));
    const std::uint32_t v = 0x00123456u;
    std::memcpy(bitmap->bits(), &v, 4);
    const Window window = XCreateSimpleWindow(display, XDefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    XMapWindow(display, window);
    bitmap->bltToWindow(window, 0, 0, 0, 0, 16, 16, Bitmap::RasterCopy);
    XImage* image = XGetImage(display, window, 0, 0, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0x00123456u, XGetPixel(image, 0, 0) & 0xffffff);
    XDestroyImage(image);
    bitmap.reset();
    XCloseDisplay(display);
}

} // namespace
