// Runs the client's window tests inside a QApplication on an Xvfb of the
// program's own (1280 x 1024, depth 24): the tests change the keyboard's lock
// state, read the screen size and look at every top-level window, so they
// must not share a display with other programs. HOME points at a temporary
// directory. Without Xvfb the tests skip themselves. A test that makes the
// client's application object, itself the Qt application, takes the
// program's place for as long as it lives (QtApplicationHandOver).
#include "DebugLog.h"
#include "TempDir.h"
#include "UiTestSupport.h"
#include "XvfbServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

int g_argc = 0;
char** g_argv = nullptr;
std::unique_ptr<QCoreApplication> g_application;

void makeApplication(bool withDisplay)
{
    if (withDisplay)
        g_application = std::make_unique<QApplication>(g_argc, g_argv);
    else
        g_application = std::make_unique<QCoreApplication>(g_argc, g_argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace

UiTest::QtApplicationHandOver::QtApplicationHandOver()
{
    if (qobject_cast<QApplication*>(g_application.get()))
        g_application.reset();
}

UiTest::QtApplicationHandOver::~QtApplicationHandOver()
{
    if (!g_application && !QCoreApplication::instance())
        makeApplication(true);
}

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
    g_argc = argc;
    g_argv = argv;
    makeApplication(server.running());
    const int result = RUN_ALL_TESTS();
    g_application.reset();
    return result;
}
