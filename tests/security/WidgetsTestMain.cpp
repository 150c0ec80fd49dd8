#include "CustomEventInvoker.h"
#include "XvfbGuard.h"

#include <QApplication>

#include <gtest/gtest.h>

// Runs the tests inside a QApplication on the main thread, so that tests may show
// dialogs. Without an X display the application runs off-screen and the tests
// that need a display skip themselves (REQUIRE_X_DISPLAY).
int main(int argc, char** argv)
{
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    if (!TestSupport::haveXDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
