#include "CustomEventInvoker.h"
#include "XvfbGuard.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

#include <X11/Xlib.h>

// The leak checker's suppressions for these programs: D-Bus keeps one buffer that
// Qt's X platform opens for accessibility and never frees (not ours to free).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// Runs the tests inside a QApplication on the main thread, so that tests may
// make widgets. Without an X display a QCoreApplication serves the tests that
// need none, and the widget tests skip themselves (REQUIRE_X_DISPLAY). Xlib is
// initialised for threads first, as in the receiver: views draw from Ice threads.
int main(int argc, char** argv)
{
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    XInitThreads();
    std::unique_ptr<QCoreApplication> app(TestSupport::haveXDisplay()
                                              ? new QApplication(argc, argv)
                                              : new QCoreApplication(argc, argv));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
