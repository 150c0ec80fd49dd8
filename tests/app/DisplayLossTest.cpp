// The receiver's display-loss guard when every thread of the application is
// stuck in the X libraries as its X server goes (WedgedGuardedClient): the
// guard's own watch of the server still ends the program in order.
#include "ChildProcess.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>

namespace {

using TestSupport::ChildProcess;
using TestSupport::TempDir;
using TestSupport::XvfbServer;

TEST(DisplayLossGuard, ends_the_program_when_the_server_goes_while_its_threads_are_stuck_in_xlib)
{
    XvfbServer server({"-screen", "0", "640x480x24", "-nolisten", "tcp"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not available";
    TempDir dir;
    ChildProcess client(TestSupport::binDir() + "/wedged-guarded-client", {},
                        {{"DISPLAY", server.name()}, {"HOME", dir.path()}, {"XDG_RUNTIME_DIR", dir.path()}},
                        dir.path());
    ASSERT_TRUE(client.waitFor([&] { return client.out().find("wedged") != std::string::npos; }))
        << client.out() << client.err();

    server.kill(SIGKILL);
    EXPECT_EQ(1, client.waitExit(30000)) << client.err();
    EXPECT_EQ(0, client.endSignal());
    EXPECT_NE(std::string::npos, client.err().find("The X display is gone: the receiver ends.")) << client.err();
}

} // namespace
