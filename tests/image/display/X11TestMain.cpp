#include "CustomEventInvoker.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

// Runs the tests inside a QApplication on the X display when one can be
// opened (QX11Info::display() is then the application's connection); without
// a display the tests that need one skip themselves.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    std::unique_ptr<QApplication> app;
    if (Display* probe = XOpenDisplay(nullptr)) {
        XCloseDisplay(probe);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        app = std::make_unique<QApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
