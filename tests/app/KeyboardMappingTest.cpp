// A keyboard layout changed while the receiver runs: the keysym looked up for a
// key through an Xlib connection that reads no events of its own follows the
// change once the connection is told of it.

#include "KeyboardMappingRefresh.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

constexpr KeyCode kSpareKey = 210;

KeySym lookUp(Display* display, KeyCode keycode)
{
    XKeyEvent key{};
    key.type = KeyPress;
    key.display = display;
    key.keycode = keycode;
    KeySym keysym = NoSymbol;
    char text[8];
    XLookupString(&key, text, sizeof text, &keysym, nullptr);
    return keysym;
}

void remap(Display* display, KeyCode keycode, KeySym keysym)
{
    XChangeKeyboardMapping(display, keycode, 1, &keysym, 1);
    XSync(display, False);
}

} // namespace

TEST(KeyboardMapping, a_layout_change_reaches_a_connection_that_reads_no_events)
{
    TestSupport::XvfbServer server({"-screen", "0", "640x480x24", "-nolisten", "tcp"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not available";
    Display* receiver = XOpenDisplay(server.name().c_str());
    Display* other = XOpenDisplay(server.name().c_str());
    ASSERT_TRUE(receiver && other);

    remap(other, kSpareKey, XK_a);
    XSync(receiver, False);
    EXPECT_EQ(static_cast<KeySym>(XK_a), lookUp(receiver, kSpareKey)); // the map is loaded now

    remap(other, kSpareKey, XK_b);
    XSync(receiver, False);
    ASSERT_EQ(static_cast<KeySym>(XK_a), lookUp(receiver, kSpareKey)) << "Xlib renewed its map by itself";

    Receiver::refreshKeyboardMapping(receiver, {MappingKeyboard, kSpareKey, 1});
    EXPECT_EQ(static_cast<KeySym>(XK_b), lookUp(receiver, kSpareKey));

    Receiver::refreshKeyboardMapping(nullptr, {MappingKeyboard, kSpareKey, 1}); // no connection: nothing
    XCloseDisplay(other);
    XCloseDisplay(receiver);
}
