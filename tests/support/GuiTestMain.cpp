#include "CustomEventInvoker.h"
#include "TestApplication.h"
#include "XvfbGuard.h"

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
// make widgets. Without an X display the application runs on Qt's offscreen
// platform for the tests that need no X, and the tests that draw or read the X
// server skip themselves (REQUIRE_X_DISPLAY). Xlib is initialised for threads
// first, as in the receiver: views draw from Ice threads.
int main(int argc, char** argv)
{
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    XInitThreads();
    const std::unique_ptr<QApplication> app =
        TestSupport::makeTestApplication(argc, argv, TestSupport::haveXDisplay());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
