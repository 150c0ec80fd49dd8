#include "OwnDisplay.h"

#include "ChildProcess.h"
#include "CustomEventInvoker.h"
#include "FramingWindowManager.h"
#include "TempDir.h"
#include "XvfbServer.h"

#include <QApplication>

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

namespace {

DirectorTest::WindowManager windowManager = DirectorTest::WindowManager::NotAsked;

// Takes the argument out of argv; whether it was there.
bool takeArgument(int& argc, char** argv, const char* argument)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], argument) == 0) {
            for (int j = i; j < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    }
    return false;
}

} // namespace

DirectorTest::WindowManager DirectorTest::ownDisplayWindowManager()
{
    return windowManager;
}

// Runs the tests inside a QApplication on an Xvfb of the program's own: the X
// keyboard focus is one per display, and no other program's windows may take
// it while a test follows it. With --window-manager openbox manages that
// display. Listing the tests starts nothing; without Xvfb a QCoreApplication
// runs them and they skip themselves.
int main(int argc, char** argv)
{
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    XInitThreads();
    const bool managed = takeArgument(argc, argv, "--window-manager");
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    std::unique_ptr<TestSupport::XvfbServer> server;
    TestSupport::TempDir scratch;
    std::unique_ptr<TestSupport::ChildProcess> openbox;
    if (!listing)
        server = std::make_unique<TestSupport::XvfbServer>(
            std::vector<std::string>{"-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    const bool display = server && server->running();
    if (display) {
        setenv("DISPLAY", server->name().c_str(), 1);
        if (managed && TestSupport::findProgram("openbox").empty()) {
            windowManager = DirectorTest::WindowManager::Missing;
        } else if (managed) {
            openbox = TestSupport::StartFramingWindowManager(server->name(), scratch.path());
            windowManager = openbox ? DirectorTest::WindowManager::Running
                                    : DirectorTest::WindowManager::FailedToStart;
        }
    } else {
        unsetenv("DISPLAY");
    }
    std::unique_ptr<QCoreApplication> app(display ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    app.reset();
    return status;
}
