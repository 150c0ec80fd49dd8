// The client's whole connection chain with the real receiver: a Connect of
// the connection manager asks the test allocation service for the user's
// assignment, a connection thread takes it and runs it through the real
// launchers, which start build/bin/tralvic embedded (from an installation in
// a temporary directory, on an X server of the test's own) and connect it to
// the loopback test sender with the password the user typed; the user's
// disconnect ends the session and, with it being the last, the receiver.

#include "AssignedDesk.h"
#include "AssignmentTestSupport.h"
#include "ConnectionManager.h"
#include "CxPasswordHelper.h"
#include "CxProcess.h"
#include "CxSessionIdSingleton.h"
#include "LaunchTestSupport.h"
#include "LumoProcessSingleton.h"
#include "RemoteClientLaunchers.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_clientlib::CxProcess;
using ostrel_dovra_clientlib::CxSessionIdSingleton;
using ostrel_dovra_morvik::ConnectionManager;

namespace {

TEST(ConnectToReceiver, a_connect_runs_the_assigned_desktop_in_the_real_receiver_until_the_user_ends_it)
{
    TestSupport::XvfbServer x({"-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!x.running())
        GTEST_SKIP() << "Xvfb is not available";
    TestSupport::TempHome home;
    LaunchTest::EnvironmentGuard display("DISPLAY", x.name().c_str());
    AssignmentTest::TestConfiguration configuration;
    LaunchTest::RegisteredQueue queue;
    LaunchTest::LaunchApplication application;
    LaunchTest::SysLogCapture sysLog;
    LaunchTest::ReceiverInstall install;
    install.UseRealReceiver(x.name());
    REQUIRE_PRIVATE_FOLDERS(install);
    CxPasswordHelper::GetInstance()->Reset();
    CxSessionIdSingleton::Reset();

    LaunchTest::AssignedDesk desk("alice@corp", "alice-pw-1");
    const std::string address = desk.Address();

    // What the main window does on Connect.
    configuration->m_Server = desk.ServiceUrl();
    configuration->CertificateAuthorityFile = LaunchTest::AssignedDesk::CertificateAuthorityFile();
    configuration->DefaultUsername = "alice@corp";
    configuration->DefaultDomain = "CORP";
    configuration->m_UiWidth = 1024;
    configuration->m_UiHeight = 768;
    CxPasswordHelper::GetInstance()->SetPassword("alice@corp", "alice-pw-1");
    AssignmentTest::ScriptedHost host;
    RemoteClientLaunchers launchers;
    ConnectionManager manager(nullptr, "Morvik", configuration.get(), &application, host, launchers);
    LaunchTest::ConnectionThreadsEnd threadsEnd;
    ASSERT_TRUE(manager.Start());
    EXPECT_EQ(3, configuration->m_SessionSettings.Protocol) << "the receiver is installed";

    CxAssignmentQueue* q = CxAssignmentQueue::Instance();
    ASSERT_TRUE(LaunchTest::WaitFor([&] { return q->HasConnectedAssignment(); }, 90000))
        << ::testing::PrintToString(application.Lines())
        << ::testing::PrintToString(sysLog.Lines()) << install.Runs()
        << TestSupport::readFile(install.root().path() + "/home/.vadidurarizu/tralvic/lumo.log");
    CxAssignment running;
    for (int id = 0; id < 4 && running.m_SessionId < 0; ++id)
        if (q->IsAssignmentConnected(id))
            running = q->GetAssignment(id);
    EXPECT_EQ("Desk1", running.m_FriendlyName);
    EXPECT_TRUE(sysLog.Has("ALERT: Connection attempt SUCCEEDED [" + std::to_string(running.m_SessionId) + " - " +
                           address + "]"));
    EXPECT_EQ(1u, LaunchTest::ReceiverInstall::ArgvLines(install.Runs()).size());

    // The user ends the session; it was the last, so the receiver goes too.
    const int pid = LumoProcessSingleton::GetInstance()->GetPid();
    q->SetAssignmentDisconnected(running.m_SessionId);
    ASSERT_TRUE(LaunchTest::WaitFor([&] { return LumoProcessSingleton::IsSessionCountZero() && kill(pid, 0) != 0; }));
    ASSERT_TRUE(LaunchTest::WaitFor([&] { return !q->HasLiveAssignments(); }));
}

} // namespace
