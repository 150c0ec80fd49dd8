// The client's X11 window functions on an Xvfb of the test's own, where the
// test also plays the window manager: window search by exact name (also
// inside a frame), mapping state, the iconify request, the move target, the
// pointer, Caps Lock and the work area.
#include "X11Helper.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

// One private X server for the whole program; X11Helper opens DISPLAY once.
class PrivateDisplay : public ::testing::Environment
{
public:
    // googletest runs this before the first test. The overwrite flag 1 replaces any DISPLAY
    // already set, so the helper connects to this server. If the server isn't running, DISPLAY
    // stays as it was and the fixture skips each test before it reaches the helper.
    void SetUp() override
    {
        server = std::make_unique<TestSupport::XvfbServer>(
            std::vector<std::string>{"-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (server->running())
            setenv("DISPLAY", server->name().c_str(), 1);
    }
    void TearDown() override { server.reset(); }
    static std::unique_ptr<TestSupport::XvfbServer> server;
};
std::unique_ptr<TestSupport::XvfbServer> PrivateDisplay::server;
// The initializer runs before main, so the environment is registered in time for the test run.
// googletest takes ownership of the object and deletes it, hence no delete here.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new PrivateDisplay);

// The test's own connection, with helpers to make named windows.
class X11HelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!PrivateDisplay::server || !PrivateDisplay::server->running())
            GTEST_SKIP() << "Xvfb is not available";
        display = XOpenDisplay(PrivateDisplay::server->name().c_str());
        ASSERT_NE(display, nullptr);
        root = DefaultRootWindow(display);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, where display is still null.
        if (!display)
            return;
        for (Window w : made)
            XDestroyWindow(display, w);
        // Root properties belong to the shared server and would outlive this connection. The work
        // area test expects to start without them; deleting a property that isn't set does no
        // harm.
        XDeleteProperty(display, root, XInternAtom(display, "_NET_WORKAREA", False));
        XDeleteProperty(display, root, XInternAtom(display, "_NET_CURRENT_DESKTOP", False));
        XSync(display, False);
        XCloseDisplay(display);
    }

    // Creates a window without a border, named and mapped on request. The helper uses another
    // connection, and the server keeps no order between connections, so the XSync makes sure the
    // window exists before the helper looks for it.
    Window window(Window parent, const char* name, int x, int y, unsigned w, unsigned h, bool map = true)
    {
        const Window win = XCreateSimpleWindow(display, parent, x, y, w, h, 0, 0, 0);
        if (name)
            XStoreName(display, win, name);
        if (map)
            XMapWindow(display, win);
        XSync(display, False);
        // Only children of the root are recorded: destroying a frame destroys the windows inside
        // it, and destroying those again would raise BadWindow.
        if (parent == root)
            made.push_back(win);
        return win;
    }

    // Replaces a property on the root. For format 32 Xlib expects an array of long, even where
    // long has 64 bits, and the count is of elements, not bytes. Any other format value stores
    // 8-bit elements, each value cut to one byte.
    void setLongs(const char* atomName, const std::vector<long>& values, int format = 32)
    {
        const Atom atom = XInternAtom(display, atomName, False);
        if (format == 32) {
            XChangeProperty(display, root, atom, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
        } else {
            std::vector<unsigned char> bytes(values.begin(), values.end());
            XChangeProperty(display, root, atom, XA_CARDINAL, 8, PropModeReplace, bytes.data(),
                            static_cast<int>(bytes.size()));
        }
        XSync(display, False);
    }

    // The next event on the test's connection, waiting up to timeoutMs.
    bool nextEvent(XEvent* event, int timeoutMs)
    {
        // XPending doesn't block, so XNextEvent is called only when an event is there. A timeout
        // of 10000 gives up to 1000 tries, 10 ms apart.
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            if (XPending(display)) {
                XNextEvent(display, event);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::vector<int> workArea()
    {
        // The -1 values make an output the helper leaves unwritten show up in the comparison.
        int x = -1, y = -1, w = -1, h = -1;
        X11Helper::GetWorkArea(&x, &y, &w, &h);
        return {x, y, w, h};
    }

    Display* display = nullptr;
    Window root = 0;
    std::vector<Window> made;
};

TEST_F(X11HelperTest, finds_windows_by_exact_name_also_inside_a_frame)
{
    const Window plain = window(root, "Session One", 10, 10, 100, 100);
    window(root, "Session One extra", 20, 20, 100, 100);
    const Window frame = window(root, nullptr, 200, 200, 300, 200);
    const Window inner = window(frame, "Session Two", 4, 20, 290, 170);

    EXPECT_TRUE(X11Helper::WindowExists("Session One"));
    EXPECT_FALSE(X11Helper::WindowExists("Session"));
    EXPECT_FALSE(X11Helper::WindowExists("Session One extr"));
    EXPECT_EQ(X11Helper::FindWindowByName(display, "Session One"), plain);
    EXPECT_EQ(X11Helper::FindWindowByName(display, "Session Two"), inner);
    // The search stays within the given parent: "Session One" exists, but under the root and not
    // under this frame.
    EXPECT_EQ(X11Helper::FindChildWindowByName(display, frame, "Session One"), 0u);
}

TEST_F(X11HelperTest, tells_unmapped_windows)
{
    const Window hidden = window(root, "Hidden", 0, 0, 50, 50, false);
    window(root, "Shown", 0, 0, 50, 50);
    EXPECT_TRUE(X11Helper::IsWindowUnmapped("Hidden"));
    EXPECT_FALSE(X11Helper::IsWindowUnmapped("Shown"));
    // False also comes back for a name that no window has, so it doesn't prove that a window is
    // mapped.
    EXPECT_FALSE(X11Helper::IsWindowUnmapped("Nobody"));
    XMapWindow(display, hidden);
    XSync(display, False);
    EXPECT_FALSE(X11Helper::IsWindowUnmapped("Hidden"));
}

TEST_F(X11HelperTest, asks_the_window_manager_to_iconify_and_raises_by_name)
{
    const Window target = window(root, "Iconify Me", 0, 0, 80, 80);
    const Window above = window(root, "Above", 0, 0, 80, 80);
    // The test is the window manager: it takes the root's redirect.
    XSelectInput(display, root, SubstructureRedirectMask);
    // The redirect must be in force before the helper sends its request from the other connection,
    // or the message would not reach this one.
    XSync(display, False);

    X11Helper::MinimizeWindowByName("Iconify Me");
    // A missing name must send nothing. A stray message would stay queued behind the first one and
    // turn the count of 2 in the loop's first pass into 3.
    X11Helper::MinimizeWindowByName("Nobody");
    XEvent event{};
    ASSERT_TRUE(nextEvent(&event, 10000));
    ASSERT_EQ(event.type, ClientMessage);
    EXPECT_EQ(event.xclient.window, target);
    EXPECT_EQ(event.xclient.message_type, XInternAtom(display, "WM_CHANGE_STATE", False));
    EXPECT_EQ(event.xclient.format, 32);
    EXPECT_EQ(event.xclient.data.l[0], IconicState);

    // A raise is a restacking request; a shown window is also activated (a
    // window manager that guards against focus stealing ignores the raise),
    // an unmapped (iconified) one is not, so it stays iconified. The helper's
    // requests are done when it returns, so a round trip of ours brings every
    // event they caused.
    window(root, "Unmapped", 0, 0, 80, 80, false);
    for (const bool shown : {true, false}) {
        const char* const name = shown ? "Iconify Me" : "Unmapped";
        X11Helper::RaiseWindowByName(name);
        XSync(display, False);
        std::vector<XEvent> requests;
        while (XPending(display)) {
            requests.emplace_back();
            XNextEvent(display, &requests.back());
        }
        // Stops the test before requests[1] is read from a shorter list. The shown window gives a
        // restacking request and an activation message, the unmapped one only the restacking.
        ASSERT_EQ(requests.size(), shown ? 2u : 1u) << name;
        ASSERT_EQ(requests[0].type, ConfigureRequest) << name;
        // The detail field means something only when the mask has CWStackMode set.
        EXPECT_TRUE(requests[0].xconfigurerequest.value_mask & CWStackMode) << name;
        EXPECT_EQ(requests[0].xconfigurerequest.detail, Above) << name;
        if (shown) {
            EXPECT_EQ(requests[0].xconfigurerequest.window, target);
            ASSERT_EQ(requests[1].type, ClientMessage);
            EXPECT_EQ(requests[1].xclient.window, target);
            EXPECT_EQ(requests[1].xclient.message_type, XInternAtom(display, "_NET_ACTIVE_WINDOW", False));
            EXPECT_EQ(requests[1].xclient.data.l[0], 2) << "a pager's request, for the user";
        }
    }
    // With the redirect held, a raise remains a request and the stacking doesn't change. Once it
    // is released, the server restacks at once; XSync with True also discards leftover events.
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);

    X11Helper::RaiseWindowByName("Iconify Me");
    Window r = 0, p = 0, *children = nullptr;
    unsigned count = 0;
    // XQueryTree lists children from bottom to top, so the last is the topmost. "Above" and
    // "Unmapped" were created later than the target and lay over it until this raise. The list is
    // the caller's to free, hence the copy first.
    ASSERT_TRUE(XQueryTree(display, root, &r, &p, &children, &count));
    std::vector<Window> order(children, children + count);
    XFree(children);
    EXPECT_EQ(order.back(), target) << "the raised window is on top of " << above;
}

TEST_F(X11HelperTest, measures_and_moves_the_target_window)
{
    // The position expected is the inner window's on the root, 100 + 5 = 105 and 50 + 20 = 70,
    // while the size is the frame's 400 by 300, not the inner 390 by 275.
    const Window frame = window(root, nullptr, 100, 50, 400, 300);
    window(frame, "Framed", 5, 20, 390, 275);
    X11Helper::SelectTargetWindowByName("Framed");
    ASSERT_TRUE(X11Helper::HasTargetWindow());
    int x = 0, y = 0, w = 0, h = 0;
    X11Helper::GetTargetWindowGeometry(&x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{105, 70, 400, 300}));

    window(root, "Top", 10, 10, 200, 100);
    X11Helper::SelectTargetWindowByName("Top");
    X11Helper::MoveTargetWindow(300, 200);
    X11Helper::GetTargetWindowGeometry(&x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{300, 200, 200, 100}));

    // A failed search clears the earlier target, and the geometry call then writes zeros over the
    // 300, 200 left from before.
    X11Helper::SelectTargetWindowByName("Nobody");
    EXPECT_FALSE(X11Helper::HasTargetWindow());
    X11Helper::GetTargetWindowGeometry(&x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(X11HelperTest, warps_and_reads_the_pointer_and_the_caps_lock_state)
{
    X11Helper::WarpPointer(123, 45);
    int x = 0, y = 0;
    X11Helper::GetPointerPosition(&x, &y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
    EXPECT_FALSE(X11Helper::IsButton1Pressed());

    XkbLockModifiers(display, XkbUseCoreKbd, LockMask, LockMask);
    XSync(display, False);
    EXPECT_TRUE(X11Helper::IsCapsLockOn());
    // The third argument selects the modifier to change and the fourth gives its new state, so 0
    // unlocks it. The lock is server state and would otherwise carry over into later tests.
    XkbLockModifiers(display, XkbUseCoreKbd, LockMask, 0);
    XSync(display, False);
    EXPECT_FALSE(X11Helper::IsCapsLockOn());

    EXPECT_TRUE(X11Helper::IsCapsLockKey(XKeysymToKeycode(display, XK_Caps_Lock)));
    EXPECT_FALSE(X11Helper::IsCapsLockKey(XKeysymToKeycode(display, XK_a)));
    // XKeysymToKeycode returns 0 for a keysym that no key has, so 0 must not pass for Caps Lock.
    EXPECT_FALSE(X11Helper::IsCapsLockKey(0));
}

TEST_F(X11HelperTest, reads_the_current_desktops_work_area_or_falls_back)
{
    const std::vector<int> fallback{0, 26, 1280, 973};
    EXPECT_EQ(workArea(), fallback) << "no _NET_WORKAREA";

    // Each desktop takes four values, so desktop 1 starts at the fifth: 10, 30, 1200, 900. Desktop
    // 2 would need values nine to twelve, but there are only eight.
    setLongs("_NET_WORKAREA", {0, 0, 1280, 1000, 10, 30, 1200, 900});
    EXPECT_EQ(workArea(), (std::vector<int>{0, 0, 1280, 1000})) << "no current desktop: the first";
    setLongs("_NET_CURRENT_DESKTOP", {1});
    EXPECT_EQ(workArea(), (std::vector<int>{10, 30, 1200, 900}));
    setLongs("_NET_CURRENT_DESKTOP", {2});
    EXPECT_EQ(workArea(), fallback) << "a desktop without its four values";
    // Back to desktop 0, so that the cases below fall back for their own reason and not because of
    // the index.
    setLongs("_NET_CURRENT_DESKTOP", {0});
    setLongs("_NET_WORKAREA", {0, 0, 1280}, 32);
    EXPECT_EQ(workArea(), fallback) << "fewer than four values";
    setLongs("_NET_WORKAREA", {0, 0, 100, 100}, 8);
    EXPECT_EQ(workArea(), fallback) << "not 32-bit";
    // The first four values would do for desktop 0; the total alone, 33 * 4 = 132, brings the
    // fallback.
    setLongs("_NET_WORKAREA", std::vector<long>(132, 7));
    EXPECT_EQ(workArea(), fallback) << "more than 128 values (33 desktops)";
}

// The errors that reach the handler the application installed.
std::vector<int> g_reportedErrors;
// Xlib ignores the return value. Unlike the default handler, this one returns and lets the program
// go on.
int reportError(Display*, XErrorEvent* error)
{
    g_reportedErrors.push_back(error->error_code);
    return 0;
}

TEST_F(X11HelperTest, drops_errors_of_vanished_windows_only_on_its_own_connection_during_its_requests)
{
    const Window gone = window(root, nullptr, 0, 0, 10, 10, false);
    // The window is destroyed here, so TearDown must not destroy it again: that BadWindow would go
    // to the restored handler.
    made.pop_back();
    XDestroyWindow(display, gone);
    XSync(display, False);
    g_reportedErrors.clear();
    // The handler is one per process and serves all connections, so the helper has to tell its own
    // errors from the application's.
    const XErrorHandler before = XSetErrorHandler(reportError);

    ASSERT_TRUE(X11Helper::OpenDisplay());
    X11Helper::SetOverrideRedirect(gone, true);
    // Changing an attribute brings no reply, so its error may still be on the way. This search
    // waits for replies on the same connection, by which time the error has arrived.
    X11Helper::IsWindowUnmapped("Nobody");
    EXPECT_TRUE(g_reportedErrors.empty()) << "the helper's own request about a window that has gone";

    // The same request on the application's own connection: its handler
    // hears of it.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(display, gone, CWOverrideRedirect, &attributes);
    // The round trip brings the error to the handler before the list is compared. Exactly one
    // entry also shows that the installed handler is in force again after the helper's calls.
    XSync(display, False);
    EXPECT_EQ(g_reportedErrors, std::vector<int>{BadWindow});

    XSetErrorHandler(before);
}

} // namespace
