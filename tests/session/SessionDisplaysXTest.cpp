// The sender's display size asked for by a session that matches the X
// server's own physical displays (the application's X connection, as in the
// receiver).

#include "SessionFixture.h"

#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <string>

#include <X11/Xlib.h>

namespace {

using SessionTest::connectTo;
using SessionTest::LinkedSession;
using SessionTest::startSender;

// The X server's own layout (the test display's one screen): a window that
// covers it sends that display, one that does not sends its size.
TEST(SessionResolutionX, matching_reads_the_x_servers_displays)
{
    REQUIRE_X_DISPLAY();
    auto sender = startSender();
    LinkedSession session;
    connectTo(session, *sender);
    session.enableMatchReceiverPhysicalDisplays();
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const int width = DisplayWidth(x, DefaultScreen(x));
    const int height = DisplayHeight(x, DefaultScreen(x));
    XCloseDisplay(x);

    session.setDisplayResolution(0, 0, width, height);
    session.setDisplayResolution(1, 0, width, height);
    const auto layouts = sender->log().calls("Display.setDisplays");
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].arguments, std::to_string(width) + "x" + std::to_string(height) + "+0+0");
    const auto sizes = sender->log().calls("Display.setDisplayProperties");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].arguments, std::to_string(width) + "x" + std::to_string(height));
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

} // namespace
