#include "CustomEventInvoker.h"
#include "XvfbGuard.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

// Runs the tests inside a QApplication on the main thread, so that tests may
// make widgets. Without an X display a QCoreApplication serves the tests that
// need none, and the widget tests skip themselves (REQUIRE_X_DISPLAY).
int main(int argc, char** argv)
{
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    std::unique_ptr<QCoreApplication> app(TestSupport::haveXDisplay()
                                              ? new QApplication(argc, argv)
                                              : new QCoreApplication(argc, argv));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
