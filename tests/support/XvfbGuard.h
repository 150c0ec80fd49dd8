#pragma once

#include <gtest/gtest.h>

typedef struct _XDisplay Display;

namespace TestSupport {

// True when an X display can be opened (scripts/test starts Xvfb for CI).
bool haveXDisplay();

// XOpenDisplay(name), tried for two seconds: a busy X server sometimes turns a
// connection away. Null when it never succeeds; the caller closes it.
Display* openDisplay(const char* name = nullptr);

// True when a window manager runs on the default display (a client holds its
// root window's substructure redirect): it then decides where top-level
// windows go and frames them.
bool windowManagerRuns();

// A top-level window of the given place, size and background that no window
// manager takes in hand (override-redirect): it is mapped and viewable when
// this returns, so what is drawn into it can be read back at once, whether a
// window manager runs on the display or not. Off screen, its pixels are kept
// apart (redirected) so that windows of tests running beside it cannot hide
// them. The caller destroys it.
enum class WindowPixels
{
    OnScreen,
    OffScreen
};
unsigned long mapUnmanagedWindow(Display* display, int x, int y, unsigned width, unsigned height,
                                 unsigned long background = 0,
                                 WindowPixels pixels = WindowPixels::OnScreen);

} // namespace TestSupport

// Skips the current test cleanly when there is no X display.
#define REQUIRE_X_DISPLAY()                                                                  \
    do {                                                                                     \
        if (!::TestSupport::haveXDisplay())                                                  \
            GTEST_SKIP() << "no X display";                                                  \
    } while (0)

// Skips the current test when a window manager places the windows on the
// display (scripts/test gives the tests a bare Xvfb; the framed window tests
// run under a window manager of their own).
#define REQUIRE_NO_WINDOW_MANAGER()                                                                \
    do {                                                                                           \
        if (::TestSupport::windowManagerRuns())                                                    \
            GTEST_SKIP() << "a window manager places the windows on this display";                 \
    } while (0)
