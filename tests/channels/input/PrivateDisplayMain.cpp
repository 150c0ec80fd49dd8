#include "PrivateX.h"

#include "CustomEventInvoker.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <X11/Xlib.h>
#include <X11/keysym.h>

// The leak checker's suppressions for this program: D-Bus keeps one buffer that
// Qt's X platform opens for accessibility and never frees (not ours to free).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// Runs the tests inside a QApplication on an X server of the program's own, so
// that the XTest input the tests make (xdotool) reaches this program's windows
// only and the lock keys they toggle stay here. The function keys the tests
// type beyond the server's default map get key codes before the application
// opens its display (its keyboard map is read once). Without Xvfb the tests run
// in a QCoreApplication and skip themselves (REQUIRE_X_DISPLAY).
int main(int argc, char** argv)
{
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    XInitThreads();
    const std::string& display = InputTest::privateDisplayName();
    if (display.empty()) {
        unsetenv("DISPLAY");
    } else {
        setenv("DISPLAY", display.c_str(), 1);
        std::unique_ptr<Display, int (*)(Display*)> control(XOpenDisplay(display.c_str()),
                                                            XCloseDisplay);
        for (unsigned long keysym : {XK_F20, XK_F24})
            InputTest::mapKeysym(control.get(), keysym);
    }
    std::unique_ptr<QCoreApplication> app(display.empty() ? new QCoreApplication(argc, argv)
                                                          : new QApplication(argc, argv));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
