// The client end to end with the real receiver: the receiver launcher starts
// build/bin/tralvic embedded (through an installation made in a temporary
// directory, on an X server of the test's own), drives it over the
// automation interface to connect to the loopback test sender, follows its
// session events into the assignment's states, answers its credential
// prompt from the (scripted) user, serves a geometry request, and stops the
// receiver when the user ends the last session.

#include "CxLumoClient.h"
#include "CxPasswordHelper.h"
#include "CxProcess.h"
#include "LaunchTestSupport.h"
#include "LumoProcessSingleton.h"
#include "TestSender.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <future>
#include <thread>

using ostrel_dovra_clientlib::CxProcess;
using ostrel_dovra_clientlib::CxSessionSettings;

using namespace LaunchTest;
using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxLumoClient;
using ostrel_dovra_clientlib::CxPasswordHelper;

namespace {

// The sender's sync pulses every 200 ms, so that the receiver keeps the
// session healthy.
class Pulser
{
public:
    explicit Pulser(TestPeer::TestSender& sender)
        : m_thread([this, &sender] {
              while (!m_stop) {
                  try {
                      sender.receiver().pushSync();
                  } catch (...) {
                      // No receiver registered (yet, or any more).
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
              }
          })
    {
    }
    ~Pulser()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST(EmbeddedReceiverLaunch, morvik_drives_the_real_receiver_from_start_to_the_end_of_its_last_session)
{
    TestSupport::XvfbServer x({"-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!x.running())
        GTEST_SKIP() << "Xvfb is not available";
    TestSupport::TempHome home;
    EnvironmentGuard display("DISPLAY", x.name().c_str());
    LaunchApplication application;
    RegisteredQueue queue;
    SysLogCapture sysLog;
    ReceiverInstall install;
    install.UseRealReceiver(x.name());
    REQUIRE_PRIVATE_FOLDERS(install);
    CxPasswordHelper::GetInstance()->Reset();

    TestPeer::SenderScript account;
    account.methods = {SecurityNS::UserDomainPassword};
    account.user = "operator";
    account.password = "op-secret-1";
    TestPeer::TestSender sender(TestPeer::SenderOptions(), account);
    sender.start();
    Pulser pulses(sender);

    // The user typed no password: the receiver's prompt reaches the user.
    application.answers = {{"operator", "op-secret-1"}};
    const std::string address = "127.0.0.1:" + std::to_string(sender.port());
    CxAssignment a;
    a.m_Name = a.m_Address = a.m_Hostname = address;
    a.m_FriendlyName = "Test sender";
    a.m_Width = 1024, a.m_Height = 768;
    a = queue.AddActive(a);

    CxSessionSettings settings;
    settings.FullScreen = 0;
    CxLumoClient launcher(settings, "operator", "");
    std::string errorText;
    int errorCode = -1;
    auto result = std::async(std::launch::async,
                             [&] { return launcher.Connect(a, errorText, errorCode, "", false); });
    const auto state = [&] { return queue->GetAssignmentState(a.m_SessionId); };
    ASSERT_TRUE(WaitFor([&] { return state() == CxAssignmentState::Connected; }, 90000))
        << "state " << static_cast<int>(state()) << "\n"
        << install.Runs() << TestSupport::readFile(install.root().path() + "/home/.vadidurarizu/tralvic/lumo.log");

    EXPECT_TRUE(application.HasLine(
        "credentials: This connection needs to be re-authenticated.  Please enter your password."));
    EXPECT_EQ("op-secret-1", CxPasswordHelper::GetInstance()->GetPasswordForUser("operator"));
    EXPECT_TRUE(sysLog.Has("ALERT: Connection attempt SUCCEEDED [" + std::to_string(a.m_SessionId) + " - " +
                           address + "]"));
    const std::string runs = install.Runs();
    EXPECT_NE(std::string::npos, runs.find("argv: --Ice.Default.Host=127.0.0.1 -enableIceAutomation " +
                                           install.EndpointDirectory() + "/.iceauto." + std::to_string(getpid()) +
                                           " -display " + x.name() + "\n"))
        << runs;

    // The session bar asks for the window geometry: the sender's display size.
    queue->SetWindowGeometryRequested(a.m_SessionId, true);
    ASSERT_TRUE(WaitFor([&] { return !queue->IsWindowGeometryRequested(a.m_SessionId); }));
    int gx = 0, gy = 0, gw = 0, gh = 0;
    queue->GetAssignmentWindowGeometry(a.m_SessionId, &gx, &gy, &gw, &gh);
    EXPECT_EQ(std::make_pair(sender.displayWidth(), sender.displayHeight()), std::make_pair(gw, gh));

    // The user ends the session: it was the last, so the receiver goes too.
    const int pid = LumoProcessSingleton::GetInstance()->GetPid();
    queue->SetAssignmentDisconnected(a.m_SessionId);
    ASSERT_TRUE(WaitFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(result.get());
    EXPECT_EQ(0, errorCode);
    EXPECT_NE(0, kill(pid, 0)) << "the receiver was stopped and reaped";
    EXPECT_FALSE(TestSupport::fileExists(install.EndpointDirectory() + "/.iceauto." + std::to_string(getpid())));
    EXPECT_TRUE(LumoProcessSingleton::IsSessionCountZero());
    sender.stop();
}

} // namespace
