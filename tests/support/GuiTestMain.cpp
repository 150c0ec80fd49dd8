#include "CustomEventInvoker.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

// Runs the tests inside a QApplication on the X display, as the receiver runs
// its widgets: Xlib initialised for threads first (views draw from Ice threads),
// then the application on the xcb platform. Without a display no application is
// made and the tests that need one skip themselves (REQUIRE_X_DISPLAY).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    XInitThreads();
    std::unique_ptr<QApplication> app;
    if (TestSupport::haveXDisplay()) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        app = std::make_unique<QApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
