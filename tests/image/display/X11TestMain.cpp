#include "CustomEventInvoker.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// Opens the display, retrying for a few seconds: an X server that has just
// lost its last client resets and refuses connections meanwhile.
Display* openDisplay()
{
    if (!getenv("DISPLAY"))
        return nullptr;
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

} // namespace

// Runs the tests inside a QApplication on the X display when one can be
// opened (QX11Info::display() is then the application's connection); without
// a display the tests that need one skip themselves.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    std::unique_ptr<QApplication> app;
    if (Display* probe = openDisplay()) {
        // Held open until Qt has connected, so the server cannot reset in between.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        app = std::make_unique<QApplication>(argc, argv);
        XCloseDisplay(probe);
    }
    return RUN_ALL_TESTS();
}
