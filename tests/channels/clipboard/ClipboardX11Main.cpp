#include "CustomEventInvoker.h"
#include "TestApplication.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <X11/Xlib.h>

// The leak checker's suppressions for this program: D-Bus keeps one buffer that
// Qt's X platform opens for accessibility and never frees (not ours to free).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// Runs the tests inside a QApplication on an Xvfb of the program's own: the X11
// clipboard is one per display, and every test runs in a process of its own, so
// no two tests (nor anyone else) share it. Listing the tests starts no Xvfb.
// Without Xvfb they run on Qt's offscreen platform and skip themselves.
int main(int argc, char** argv)
{
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    std::unique_ptr<TestSupport::XvfbServer> server;
    if (!listing) {
        server.reset(new TestSupport::XvfbServer({"-screen", "0", "640x480x24", "-nolisten", "tcp"}));
        if (server->running())
            setenv("DISPLAY", server->name().c_str(), 1);
    }
    XInitThreads();
    std::unique_ptr<QApplication> app =
        TestSupport::makeTestApplication(argc, argv, server && server->running());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    app.reset();
    return result;
}
