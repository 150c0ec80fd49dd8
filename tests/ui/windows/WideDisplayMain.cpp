#include "WideDisplay.h"

#include "ChildProcess.h"
#include "CustomEventInvoker.h"
#include "FramingWindowManager.h"
#include "TempDir.h"
#include "XvfbServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

bool windowManagerUp = false;
bool shiftedDigitKey = false;

// Gives a key code without symbols the symbols section (plain) and 2 (shifted).
bool mapShiftedDigitKey(const std::string& display)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    int low = 0, high = 0;
    XDisplayKeycodes(x, &low, &high);
    bool mapped = false;
    for (int code = high; code >= low && !mapped; --code) {
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(x, static_cast<KeyCode>(code), 1, &perCode);
        bool empty = true;
        for (int i = 0; syms && i < perCode; ++i)
            empty = empty && syms[i] == NoSymbol;
        if (syms)
            XFree(syms);
        if (!empty)
            continue;
        KeySym wanted[] = {XK_section, XK_2};
        XChangeKeyboardMapping(x, code, 2, wanted, 1);
        mapped = true;
    }
    XSync(x, False);
    XCloseDisplay(x);
    return mapped;
}

} // namespace

bool haveFramingWindowManager()
{
    return windowManagerUp;
}

bool haveShiftedDigitKey()
{
    return shiftedDigitKey;
}

// Runs the tests inside a QApplication on an X server of the program's own with
// openbox managing it, so that the frames a window manager gives are real. Without
// them the tests run in a QCoreApplication and skip themselves.
int main(int argc, char** argv)
{
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    XInitThreads();
    TestSupport::XvfbServer server({"-screen", "0", "2560x1024x24", "-nolisten", "tcp"});
    TestSupport::TempDir scratch;
    std::unique_ptr<TestSupport::ChildProcess> openbox;
    // Listing the tests (the build does) needs no display.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string(argv[i]) == "--gtest_list_tests";
    if (!listing && server.running()) {
        setenv("DISPLAY", server.name().c_str(), 1);
        openbox = TestSupport::StartFramingWindowManager(server.name(), scratch.path());
        windowManagerUp = openbox != nullptr;
    }
    // Before the application reads the server's keyboard map.
    if (windowManagerUp)
        shiftedDigitKey = mapShiftedDigitKey(server.name());
    if (!windowManagerUp)
        unsetenv("DISPLAY");
    std::unique_ptr<QCoreApplication> app(windowManagerUp ? new QApplication(argc, argv)
                                                          : new QCoreApplication(argc, argv));
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    app.reset();
    return status;
}
