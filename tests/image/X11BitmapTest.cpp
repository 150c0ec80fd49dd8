#include <QGuiApplication>
#include <QX11Info>

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "LogCapture.h"
#include "NamedDisplay.h"
#include "ProgramRun.h"
#include "X11ReceiverBitmapFactory.h"
#include "X11Utilities.h"
#include "XvfbGuard.h"
#include "XvfbServer.h"

// Xlib last: its macros clash with the names of the headers above.
#include "X11ImageBitmap.h"
#include "X11MitShmImageBitmap.h"
#include "X11MitShmPixmapBitmap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using Utilities::Bitmap;
using Utilities::X11ImageBitmap;
using Utilities::X11MitShmImageBitmap;
using Utilities::X11MitShmPixmapBitmap;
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
                std::memcpy(b.getBitmapBits()->getBits() +
                                (static_cast<std::size_t>(y) * b.getWidth() + x) * 4,
                            &v, 4);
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

    // True when the server has answered every request sent on display.
    static bool synced(Display* display)
    {
        return LastKnownRequestProcessed(display) == NextRequest(display) - 1;
    }

    // Draws a 32 x 24 bitmap made on `display` into the window and checks the
    // window shows its pixels, each blit finished by the server when it
    // returns, and how the variant cuts a rectangle: an image to its own size
    // on both sides, a pixmap not at all.
    void drawsIntoWindow(Bitmap* b, Display* display)
    {
        ASSERT_NE(nullptr, b);
        // New pixels are black, the sharing probe's included.
        const unsigned char* bits = b->getBitmapBits()->getBits();
        for (std::size_t i = 0; i < std::size_t(b->getWidth()) * std::size_t(b->getHeight()) * 4;
             ++i)
            ASSERT_EQ(0, bits[i]) << i;
        paint(*b);
        b->bltToWindow(m_window, 0, 0, 0, 0, 32, 24, Bitmap::RasterCopy);
        EXPECT_TRUE(synced(display)) << "a blit returns once the server has done it";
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
        const bool image = dynamic_cast<X11MitShmPixmapBitmap*>(b) == nullptr;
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
            const unsigned long before = NextRequest(display);
            b->bltToWindow(m_window, e.srcX, e.srcY, e.dstX, e.dstY, e.width, e.height,
                           Bitmap::RasterCopy);
            EXPECT_EQ(image, NextRequest(display) == before)
                << e.srcX << "," << e.srcY << " to " << e.dstX << "," << e.dstY;
        }
        // A width or height of 0 or less draws nothing and sends nothing, in
        // every variant (a negative size would go out as a huge unsigned one).
        fillWindow(0x00abcdefu);
        for (int size : {0, -1}) {
            const unsigned long before = NextRequest(display);
            b->bltToWindow(m_window, 0, 0, 0, 0, size, 8, Bitmap::RasterCopy);
            b->bltToWindow(m_window, 0, 0, 0, 0, 8, size, Bitmap::RasterCopy);
            EXPECT_EQ(before, NextRequest(display)) << size;
        }
        XSync(display, False);
        EXPECT_EQ(0x00abcdefu, readWindowPixel(0, 0));
        EXPECT_EQ(0x00abcdefu, readWindowPixel(20, 20));
    }

    Display* m_display = nullptr;
    Window m_window = 0;
};

// The application's display (Qt's connection) of this test program.
Display* applicationDisplay()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QX11Info::display()
                                                                         : nullptr;
}

#define REQUIRE_APPLICATION_DISPLAY()                                                        \
    do {                                                                                     \
        REQUIRE_X_DISPLAY();                                                                 \
        if (!applicationDisplay())                                                           \
            GTEST_SKIP() << "no Qt application on X11";                                      \
    } while (0)

// The factory takes the application's display: on this local test server,
// which has MIT-SHM, a shared-memory pixmap where the server offers them,
// else a shared-memory image.
TEST_F(X11BitmapTest, local_display_uses_shared_memory_and_shows_pixels)
{
    REQUIRE_APPLICATION_DISPLAY();
    Display* display = applicationDisplay();
    ASSERT_TRUE(X11Utilities::isLocalDisplay(display));
    ASSERT_TRUE(X11Utilities::isMitShmExt(display)) << "the test X server has no MIT-SHM";
    std::unique_ptr<Bitmap> b(X11ReceiverBitmapFactory().createBitmap(32, 24, 32));
    if (X11Utilities::isMitShmPixmap(display))
        EXPECT_NE(nullptr, dynamic_cast<X11MitShmPixmapBitmap*>(b.get()));
    else
        EXPECT_NE(nullptr, dynamic_cast<X11MitShmImageBitmap*>(b.get()));
    drawsIntoWindow(b.get(), display);
}

TEST_F(X11BitmapTest, shared_image_shows_pixels_and_cuts_to_its_own_size)
{
    REQUIRE_X_DISPLAY();
    ASSERT_TRUE(X11Utilities::isMitShmExt(m_display)) << "the test X server has no MIT-SHM";
    X11MitShmImageBitmap b(m_display, 32, 24, 32);
    drawsIntoWindow(&b, m_display);
}

TEST_F(X11BitmapTest, shared_pixmap_shows_pixels_and_leaves_cutting_to_the_server)
{
    REQUIRE_X_DISPLAY();
    if (!X11Utilities::isMitShmPixmap(m_display))
        GTEST_SKIP() << "the test X server offers no shared pixmaps";
    X11MitShmPixmapBitmap b(m_display, 32, 24, 32);
    drawsIntoWindow(&b, m_display);
}

TEST_F(X11BitmapTest, plain_image_shows_pixels_without_shared_memory)
{
    REQUIRE_X_DISPLAY();
    X11ImageBitmap b(m_display, 32, 24, 32);
    drawsIntoWindow(&b, m_display);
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

// A shared bitmap holds one segment for its life and gives it back when
// deleted.
TEST_F(X11BitmapTest, shared_bitmaps_give_their_segment_back)
{
    REQUIRE_APPLICATION_DISPLAY();
    ASSERT_TRUE(X11Utilities::isMitShmExt(m_display)) << "the test X server has no MIT-SHM";
    const int segments = attachedSegments();
    std::vector<std::function<Bitmap*()>> makers = {
        [] { return X11ReceiverBitmapFactory().createBitmap(1024, 768, 32); },
        [this] { return new X11MitShmImageBitmap(m_display, 1024, 768, 32); },
    };
    for (const auto& make : makers) {
        std::unique_ptr<Bitmap> b(make());
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(nullptr, dynamic_cast<X11ImageBitmap*>(b.get()));
        EXPECT_EQ(segments + 1, attachedSegments());
        paint(*b);
        b->bltToWindow(m_window, 0, 0, 0, 0, 64, 48, Bitmap::RasterCopy);
        EXPECT_EQ(0x003f2f55u, readWindowPixel(63, 47));
        b.reset();
        EXPECT_EQ(segments, attachedSegments()) << "a segment left behind";
    }
}

TEST_F(X11BitmapTest, and_xor_blits_combine_with_the_window)
{
    REQUIRE_APPLICATION_DISPLAY();
    std::unique_ptr<Bitmap> b(X11ReceiverBitmapFactory().createBitmap(4, 4, 32));
    ASSERT_NE(nullptr, b);
    const std::uint32_t v = 0x00f0f0f0u;
    for (int i = 0; i < 16; ++i)
        std::memcpy(b->getBitmapBits()->getBits() + 4 * i, &v, 4);
    b->bltToWindow(m_window, 0, 0, 0, 0, 4, 4, Bitmap::RasterCopy);
    b->bltToWindow(m_window, 0, 0, 0, 0, 4, 4, Bitmap::RasterXor);
    EXPECT_EQ(0u, readWindowPixel(1, 1));
    TestSupport::LogCapture log(2);
    b->bltToWindow(m_window, 0, 0, 0, 0, 4, 4, Bitmap::RasterPerPixelAlpha);
    EXPECT_TRUE(log.contains("X11Bitmap::bltToWindow: Per pixel alpha not supported."));
}

TEST_F(X11BitmapTest, reads_the_screen_back_into_a_bitmap)
{
    REQUIRE_APPLICATION_DISPLAY();
    std::uint32_t base = 0x10u;
    for (bool plain : {false, true}) {
        base += 0x20u;
        X11ReceiverBitmapFactory factory;
        // Window blits of an image are cut at its own size on both sides: the
        // source is large enough to reach the spot on the root window.
        std::unique_ptr<Bitmap> source(plain ? new X11ImageBitmap(m_display, 400, 300, 32)
                                             : factory.createBitmap(400, 300, 32));
        std::unique_ptr<Bitmap> copy(plain ? new X11ImageBitmap(m_display, 8, 8, 32)
                                           : factory.createBitmap(8, 8, 32));
        ASSERT_TRUE(source && copy);
        paint(*source, base);
        // Straight onto the root window, where our redirected windows never show.
        const int rootX = 300, rootY = 200;
        source->bltToWindow(XDefaultRootWindow(m_display), 0, 0, rootX, rootY, 8, 8, Bitmap::RasterCopy);
        XSync(m_display, False);
        copy->bltFromDisplay(rootX + 2, rootY + 3, 0, 0, 4, 4);
        std::uint32_t v;
        std::memcpy(&v, copy->getBitmapBits()->getBits(), 4);
        EXPECT_EQ(0x00020300u + base, v & 0xffffff);
        // Outside the screen: cut, never an X error.
        copy->bltFromDisplay(-100000, 5000000, 0, 0, 8, 8);
    }
}

TEST_F(X11BitmapTest, refuses_sizes_other_than_32_bits_and_absurd_ones)
{
    REQUIRE_APPLICATION_DISPLAY();
    TestSupport::LogCapture log(2);
    X11ReceiverBitmapFactory factory;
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

// The factory on the displays of servers of their own: a test of this program
// runs again in a child, inside a Qt application on that display (or none).
namespace {

bool inChild(const char* mode)
{
    const char* child = getenv("TRALVIC_BITMAP_CHILD");
    return child && std::string(child) == mode;
}

void runChild(const std::string& test, const std::string& display, const char* mode)
{
    std::map<std::string, std::string> env = {{"TRALVIC_BITMAP_CHILD", mode}};
    env["DISPLAY"] = display;
    const auto result = TestSupport::runProgram(TestSupport::selfPath(),
                                                {"--gtest_filter=BitmapChild." + test}, env, "",
                                                60000);
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos) << result.out;
}

} // namespace

// Never a bitmap that shows the server's memory instead of ours, nor a plain
// image in its place: no bitmap, and one line saying why, each time.
TEST(BitmapChild, foreign_memory_gives_no_bitmap)
{
    if (!inChild("foreign"))
        GTEST_SKIP() << "runs in a child process only";
    Display* display = applicationDisplay();
    ASSERT_NE(nullptr, display);
    ASSERT_TRUE(X11Utilities::isLocalDisplay(display));
    ASSERT_TRUE(X11Utilities::isMitShmExt(display));
    X11ReceiverBitmapFactory factory;
    for (int attempt = 0; attempt < 2; ++attempt) {
        TestSupport::LogCapture log(2);
        EXPECT_EQ(nullptr, factory.createBitmap(16, 16, 32)) << attempt;
        ASSERT_EQ(1u, log.lines().size()) << log.text();
        EXPECT_TRUE(log.contains("X11ReceiverBitmapFactory::createBitmap Failed to create bitmap: "))
            << log.text();
    }
    // A plain image still shows what this process writes.
    X11ImageBitmap bitmap(display, 16, 16, 32);
    const std::uint32_t v = 0x00123456u;
    std::memcpy(bitmap.getBitmapBits()->getBits(), &v, 4);
    const Window window = XCreateSimpleWindow(display, XDefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    XMapWindow(display, window);
    bitmap.bltToWindow(window, 0, 0, 0, 0, 16, 16, Bitmap::RasterCopy);
    XImage* image = XGetImage(display, window, 0, 0, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0x00123456u, XGetPixel(image, 0, 0) & 0xffffff);
    XDestroyImage(image);
    XDestroyWindow(display, window);
}

// A display reached over TCP names a host: a plain image, even though the
// server has MIT-SHM.
TEST(BitmapChild, remote_display_gets_a_plain_image)
{
    if (!inChild("remote"))
        GTEST_SKIP() << "runs in a child process only";
    Display* display = applicationDisplay();
    ASSERT_NE(nullptr, display);
    ASSERT_FALSE(X11Utilities::isLocalDisplay(display));
    ASSERT_TRUE(X11Utilities::isMitShmExt(display));
    std::unique_ptr<Bitmap> bitmap(X11ReceiverBitmapFactory().createBitmap(16, 16, 32));
    EXPECT_NE(nullptr, dynamic_cast<X11ImageBitmap*>(bitmap.get()));
}

// A Qt application on another platform than X11 (here Qt's offscreen one, as a
// receiver started with -platform offscreen) has no X display: no connection to
// make a bitmap on, so null and one line saying why, where Xlib would be handed
// a null display.
TEST(BitmapChild, no_application_display_gives_no_bitmap)
{
    if (!inChild("none"))
        GTEST_SKIP() << "runs in a child process only";
    ASSERT_TRUE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    ASSERT_EQ(QStringLiteral("offscreen"), QGuiApplication::platformName());
    ASSERT_EQ(nullptr, applicationDisplay());
    TestSupport::LogCapture log(2);
    EXPECT_EQ(nullptr, X11ReceiverBitmapFactory().createBitmap(16, 16, 32));
    EXPECT_EQ(nullptr, Utilities::ReceiverBitmapFactory::createReceiverBitmap(16, 16, 32));
    EXPECT_TRUE(log.contains("X11ReceiverBitmapFactory::createBitmap Failed to create bitmap: no X display"))
        << log.text();
}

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
    runChild("foreign_memory_gives_no_bitmap", server->name(), "foreign");
    XCloseDisplay(display);
}

TEST(X11ReceiverBitmapFactory, remote_display_gets_a_plain_image)
{
    REQUIRE_X_DISPLAY();
    TestSupport::XvfbServer server({"-listen", "tcp", "-screen", "0", "320x240x24"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not available";
    runChild("remote_display_gets_a_plain_image", "127.0.0.1" + server.name(), "remote");
}

TEST(X11ReceiverBitmapFactory, no_application_display_gives_no_bitmap)
{
    runChild("no_application_display_gives_no_bitmap", "", "none");
}

} // namespace
