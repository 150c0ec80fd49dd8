// Runs the client's window tests inside a QApplication on an Xvfb of the
// program's own (1280 x 1024, depth 24): the tests change the keyboard's lock
// state, read the screen size and look at every top-level window, so they
// must not share a display with other programs. HOME points at a temporary
// directory. Without Xvfb the tests skip themselves.
#include "DebugLog.h"
#include "TempDir.h"
#include "UiTestSupport.h"
#include "XvfbServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestSupport::XvfbServer server({"-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (server.running())
        setenv("DISPLAY", server.name().c_str(), 1);
    else
        unsetenv("DISPLAY");
    TestSupport::TempHome home;
    UiTest::RecordLogs();
    std::unique_ptr<QCoreApplication> app(server.running() ? new QApplication(argc, argv)
                                                           : new QCoreApplication(argc, argv));
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
