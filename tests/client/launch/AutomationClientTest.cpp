// The receiver automation client against a recording receiver on loopback
// and a fake receiver program in a temporary installation: the receiver
// started once with its arguments, environment and audio helper and shared
// by later sessions, the start-up calls, the last session's clean-up, the
// endpoint file's checks and wait limit, settings from policies, and the
// version gates.

#include "CxLumoClientApplication.h"
#include "CxLumoReceiverAppEvents.h"
#include "CxLumoReceiverSessionEvents.h"
#include "CxProcess.h"
#include "LaunchTestSupport.h"
#include "LumoCommunicatorSingleton.h"
#include "LumoProcessSingleton.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using ostrel_dovra_clientlib::CxProcess;
using ostrel_dovra_clientlib::CxSessionSettings;

using namespace LaunchTest;
using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxLumoClientApplication;
using ostrel_dovra_clientlib::CxLumoReceiverAppEvents;
using ostrel_dovra_clientlib::CxLumoReceiverAppEventsPtr;
using ostrel_dovra_clientlib::CxLumoReceiverSessionEvents;
using ostrel_dovra_clientlib::CxLumoReceiverSessionEventsPtr;

namespace {

// Keeps the order of the text and returns lines without their newline, so a test can compare the
// whole list and thereby also the number of matches.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

// Signal 0 delivers nothing and only asks whether the process exists. A child that has ended but
// was not reaped still exists, so true means it was waited for as well. The check for a positive
// number matters because kill() takes 0 and negative numbers as process groups.
bool processGone(int pid)
{
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

class AutomationClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_PRIVATE_FOLDERS(install);
        // Makes the fake program hand out the recording receiver's endpoint, which is how calls
        // made by the client end up in receiver.Calls(). Tests of a failing start replace this
        // line with their own Announce.
        install.Announce(receiver.EndpointLine());
    }

    std::unique_ptr<CxLumoClientApplication> makeApplication(int flags = 3)
    {
        // The application is given plain pointers, so the fixture's lists hold the counted
        // references that keep both sinks alive until after the test body, when the applications
        // are gone.
        sessionSinks.push_back(new CxLumoReceiverSessionEvents("alice", "CORP", true, 800, 600,
                                                               ReceiverAssignment("h", 0, 0), "h", false));
        appSinks.push_back(new CxLumoReceiverAppEvents());
        return std::make_unique<CxLumoClientApplication>(appSinks.back().get(), sessionSinks.back().get(), flags);
    }
    std::string endpointFile() const
    {
        // The name ends in the test process's own id because the client runs inside the test.
        return install.EndpointDirectory() + "/.iceauto." + std::to_string(getpid());
    }

    TestSupport::TempHome home;
    LaunchApplication application;
    RegisteredQueue queue;
    ReceiverInstall install;
    RecordingReceiver receiver;
    SysLogCapture sysLog;
    std::vector<CxLumoReceiverSessionEventsPtr> sessionSinks;
    std::vector<CxLumoReceiverAppEventsPtr> appSinks;
};

TEST_F(AutomationClient, starts_the_receiver_once_shares_it_and_stops_it_with_the_last_session)
{
    // Folders named by variables the client once read are not looked at.
    TestSupport::TempDir elsewhere;
    // A program that would be found if MORVIK_OPT_DIR were followed; the working directory and
    // library path checked below show that the one in install ran instead.
    ClientTest::PrivateFolders::Write(elsewhere.path() + "/opt/vadidurarizu-5/tralvic/tralvic.sh", "#!/bin/sh\n",
                                      true);
    EnvironmentGuard opt("MORVIK_OPT_DIR", (elsewhere.path() + "/opt").c_str());
    EnvironmentGuard tmp("MORVIK_TMP_DIR", elsewhere.path().c_str());
    // With no DISPLAY to pass on, the receiver is expected to be started with :0.0.
    EnvironmentGuard display("DISPLAY", nullptr);
    EnvironmentGuard xauthority("XAUTHORITY", "");
    EnvironmentGuard libraryPath("LD_LIBRARY_PATH", "");

    auto first = makeApplication(3);
    ASSERT_EQ(1, receiver.SessionsCreated());
    EXPECT_EQ((std::vector<std::string>{"App.AddEventHandler", "DisableSplash", "Start", "CreateReceiverSession",
                                        "CreateVirtualDisplay", "HideAuthenticationDialogs",
                                        "Session.AddEventHandler"}),
              receiver.Calls());

    const std::string runs = install.Runs();
    EXPECT_EQ(std::vector<std::string>{"argv: --Ice.Default.Host=127.0.0.1 -enableIceAutomation " + endpointFile() +
                                       " -display :0.0"},
              linesStartingWith(runs, "argv:"));
    EXPECT_EQ(std::vector<std::string>{"cwd: " + install.directory()}, linesStartingWith(runs, "cwd:"));
    // Exactly these, sorted: the client's library path appended even when
    // it is empty, no empty XAUTHORITY.
    EXPECT_EQ((std::vector<std::string>{"env: LD_LIBRARY_PATH=" + install.directory() + "/lib:",
                                        "env: PATH=/bin:/usr/bin:/usr/X11R6/bin:/sbin:/usr/sbin"}),
              linesStartingWith(runs, "env:"));
    EXPECT_EQ("start JACKDMSGS=0\n", install.AudioHelper());
    EXPECT_FALSE(LumoProcessSingleton::IsSessionCountZero());
    // Taken while the receiver runs, since the checks after the shutdowns need it.
    const int pid = LumoProcessSingleton::GetInstance()->GetPid();

    // A second session joins: no second receiver, its own session, dialogs shown.
    receiver.ClearCalls();
    // Flags 1 instead of 3 is what turns HideAuthenticationDialogs into ShowAuthenticationDialogs
    // in the calls below; the application-level calls are made again for this session.
    auto second = makeApplication(1);
    EXPECT_EQ(1u, linesStartingWith(install.Runs(), "argv:").size());
    EXPECT_EQ((std::vector<std::string>{"App.AddEventHandler", "DisableSplash", "Start", "CreateReceiverSession",
                                        "CreateVirtualDisplay", "ShowAuthenticationDialogs",
                                        "Session.AddEventHandler"}),
              receiver.Calls());
    EXPECT_FALSE(LumoProcessSingleton::IsSessionCountZero());

    second->Shutdown();
    EXPECT_FALSE(LumoProcessSingleton::IsSessionCountZero());
    EXPECT_FALSE(processGone(pid)) << "the first session still uses the receiver";
    EXPECT_TRUE(TestSupport::fileExists(endpointFile()));
    // Only the ending session is destroyed; the receiver process, its endpoint file and a count
    // above zero stay for the first one.
    EXPECT_EQ(1u, receiver.Calls("Session.Destroy").size());

    first->Shutdown();
    EXPECT_TRUE(LumoProcessSingleton::IsSessionCountZero());
    EXPECT_TRUE(processGone(pid)) << "killed and reaped";
    EXPECT_FALSE(TestSupport::fileExists(endpointFile()));
    // One start and one stop in all: the helper follows the receiver's life, not the sessions'.
    EXPECT_EQ("start JACKDMSGS=0\nstop JACKDMSGS=0\n", install.AudioHelper());
    EXPECT_TRUE(receiver.Calls("Stop").empty()) << "the receiver ends by the signal";

    // The next session starts a fresh receiver.
    auto third = makeApplication(3);
    // The recording receiver outlives the fake program and keeps counting, so the third session
    // makes 3, while the two argv lines stand for two program starts.
    EXPECT_EQ(3, receiver.SessionsCreated());
    EXPECT_EQ(2u, linesStartingWith(install.Runs(), "argv:").size());
    third->Shutdown();
}

// Every session that joins hands the shared holders its own endpoint reader;
// the holders keep the one set up last. Whichever of two sessions ends first,
// the other still reaches the receiver, a session joining afterwards too, and
// no holder keeps the reader of a session that has gone.
TEST_F(AutomationClient, a_session_reaches_the_receiver_after_the_other_whose_reader_the_holders_kept_went)
{
    receiver.SetVersion("Version 5.4.5");
    for (const bool heldReaderGoes : {true, false}) {
        SCOPED_TRACE(heldReaderGoes ? "the session set up last ends first" : "the session set up first ends first");
        // The recording receiver's count runs on through both rounds, so each round measures from
        // its own start: 2 new sessions here and a third when the joining one arrives.
        const int created = receiver.SessionsCreated();
        auto first = makeApplication();
        auto second = makeApplication();
        ASSERT_EQ(created + 2, receiver.SessionsCreated());
        ASSERT_FALSE(LumoProcessSingleton::IsSessionCountZero());
        // This is the reader of the second session, set up last. If that session goes, the holder
        // must be empty; if the first goes, the same pointer must remain.
        IceTralvicEndpoint* const held = LumoCommunicatorSingleton::GetEndpoint();
        ASSERT_NE(nullptr, held);

        std::unique_ptr<CxLumoClientApplication>& ending = heldReaderGoes ? second : first;
        std::unique_ptr<CxLumoClientApplication>& staying = heldReaderGoes ? first : second;
        ending->Shutdown();
        // Destroying the application as well as shutting it down frees what it owned, so the calls
        // that follow must work without it.
        ending.reset();
        EXPECT_EQ(heldReaderGoes ? nullptr : held, LumoCommunicatorSingleton::GetEndpoint());

        receiver.ClearCalls();
        staying->SetProperty("Tralvic.Log.Level", "DEBUG");
        EXPECT_EQ(std::vector<std::string>{"SetProperty Tralvic.Log.Level=DEBUG"}, receiver.Calls("SetProperty"));

        auto joining = makeApplication();
        EXPECT_EQ(created + 3, receiver.SessionsCreated());
        EXPECT_FALSE(LumoProcessSingleton::IsSessionCountZero());
        receiver.ClearCalls();
        // The two sessions send different values, so the two recorded lines show that neither lost
        // its connection when the joining one set up the holders again.
        staying->SetProperty("Tralvic.Log.Level", "INFO");
        joining->SetProperty("Tralvic.Log.Level", "WARN");
        EXPECT_EQ((std::vector<std::string>{"SetProperty Tralvic.Log.Level=INFO", "SetProperty Tralvic.Log.Level=WARN"}),
                  receiver.Calls("SetProperty"));

        staying->Shutdown();
        joining->Shutdown();
        // The next round must begin with no session counted and start a receiver of its own.
        EXPECT_TRUE(LumoProcessSingleton::IsSessionCountZero());
    }
}

TEST_F(AutomationClient, passes_display_authority_and_the_clients_library_path_on)
{
    EnvironmentGuard display("DISPLAY", ":77");
    EnvironmentGuard xauthority("XAUTHORITY", "/home/alice/.Xauthority");
    EnvironmentGuard libraryPath("LD_LIBRARY_PATH", "/usr/local/lib");
    auto app = makeApplication();
    const std::string runs = install.Runs();
    EXPECT_NE(std::string::npos, runs.find(" -display :77\n"));
    // The installation's lib folder comes first and the client's path follows after the colon.
    EXPECT_NE(std::string::npos, runs.find("env: LD_LIBRARY_PATH=" + install.directory() + "/lib:/usr/local/lib\n"));
    EXPECT_NE(std::string::npos, runs.find("env: XAUTHORITY=/home/alice/.Xauthority\n"));
    app->Shutdown();
}

// A receiver that cannot be started or reached fails the set-up with the
// line of an unknown failure.
const char* const StartFailed = "Connection attempt FAILED: [Unknown Exception Caught]";

TEST_F(AutomationClient, a_receiver_that_never_announces_itself_fails_the_set_up_in_time_and_is_stopped)
{
    install.Announce("");
    auto app = makeApplication(); // returns once the wait's limit (a minute) has passed
    EXPECT_TRUE(receiver.Calls().empty());
    EXPECT_TRUE(sysLog.Has(StartFailed));
    const int pid = LumoProcessSingleton::GetInstance()->GetPid();
    app->Shutdown();
    EXPECT_TRUE(LumoProcessSingleton::IsSessionCountZero()) << "counted out although it never had an adapter";
    EXPECT_TRUE(processGone(pid));
}

TEST_F(AutomationClient, a_receiver_that_ends_before_announcing_fails_the_set_up_at_once)
{
    install.Announce("");
    install.EndAfterAnnouncing();
    const auto start = std::chrono::steady_clock::now();
    auto app = makeApplication();
    // The full wait is a minute, so staying below 15 seconds shows that the client noticed the
    // receiver's end instead of waiting the limit out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_TRUE(sysLog.Has(StartFailed));
    app->Shutdown();
}

TEST_F(AutomationClient, an_endpoint_file_that_others_could_have_written_is_not_trusted)
{
    install.Announce("");
    // Once the receiver runs, a line for the recording receiver appears where
    // the receiver would write it, but group- and world-writable. It is made
    // aside and renamed into place, so the client never sees it with the mode
    // a new file gets, before the chmod.
    std::thread planter([&] {
        // makeApplication() blocks while it waits for the file, hence the thread. It holds back
        // until the receiver has run, because a file placed earlier would be removed as a stale
        // one before the start.
        WaitFor([&] { return !install.Runs().empty(); });
        const std::string aside = endpointFile() + ".planted";
        // The temporary stream is closed at the end of this statement, so the line is complete
        // before the rename shows it.
        std::ofstream(aside) << receiver.EndpointLine();
        chmod(aside.c_str(), 0666);
        std::rename(aside.c_str(), endpointFile().c_str());
    });
    auto app = makeApplication();
    planter.join();
    // The planted line names the recording receiver, which does answer, so an empty call list
    // means the client refused the file and did not merely fail to connect.
    EXPECT_TRUE(receiver.Calls().empty()) << "nothing was sent to the planted proxy";
    EXPECT_TRUE(sysLog.Has(StartFailed));
    app->Shutdown();
}

TEST_F(AutomationClient, a_stale_endpoint_file_of_ours_is_removed_before_the_receiver_starts)
{
    // The stale proxy does not name the recording receiver, so a session there can only come from
    // the fresh line.
    std::ofstream(endpointFile()) << "TralvicAutomation.Proxy=\"stale -t:tcp -h 127.0.0.1 -p 1\"";
    // Owner-only mode, so that the file's permissions are no reason to pass it over.
    chmod(endpointFile().c_str(), 0600);
    auto app = makeApplication();
    EXPECT_EQ(1, receiver.SessionsCreated()) << "the fresh receiver's line was read, not the stale one";
    app->Shutdown();
}

TEST_F(AutomationClient, a_symbolic_link_in_place_of_the_endpoint_file_is_refused)
{
    install.Announce("");
    TestSupport::TempDir elsewhere;
    const std::string target = elsewhere.write("line", receiver.EndpointLine());
    // The target has a valid line and a strict mode, which leaves the link itself as the only
    // reason to refuse it.
    chmod(target.c_str(), 0600);
    std::thread planter([&] {
        WaitFor([&] { return !install.Runs().empty(); });
        symlink(target.c_str(), endpointFile().c_str());
    });
    auto app = makeApplication();
    planter.join();
    EXPECT_TRUE(receiver.Calls().empty());
    EXPECT_TRUE(sysLog.Has(StartFailed));
    app->Shutdown();
}

TEST_F(AutomationClient, an_ssl_receiver_is_reached_with_anonymous_diffie_hellman)
{
    RecordingReceiver sslReceiver(TestSupport::Transport::Ssl);
    // Replaces the line from SetUp, so the client is led to the ssl receiver and not to the
    // fixture's own.
    install.Announce(sslReceiver.EndpointLine());
    auto app = makeApplication();
    EXPECT_EQ(1, sslReceiver.SessionsCreated());
    // The receiver's callbacks reach the session's adapter over ssl too.
    ASSERT_TRUE(sslReceiver.SessionEvents());
    EXPECT_NE(std::string::npos, sslReceiver.SessionEvents()->ice_toString().find(":ssl -h 127.0.0.1"));
    // A two-way Ice call that cannot reach the adapter throws, and GoogleTest reports that as a
    // failure, so the call is its own check.
    sslReceiver.SessionEvents()->OnAuthenticated();
    app->Shutdown();
}

TEST_F(AutomationClient, gated_settings_follow_the_receivers_version_and_refusals_do_not_stop_the_rest)
{
    auto app = makeApplication();
    // The gate is at 5.1.3 and includes it: 5.1.2 sends nothing, 5.1.3 and 5.2.0 send both
    // settings, and text before the number does not matter. One application serves all rounds, so
    // it has to notice each change of version.
    struct
    {
        const char* version;
        bool sent;
    } cases[] = {{"Version 5.1.2", false}, {"Version 5.1.3", true}, {"tralvic: Version 5.2.0", true}, {"", false}};
    for (const auto& c : cases) {
        receiver.SetVersion(c.version);
        receiver.ClearCalls();
        app->SetProperty("Tralvic.IsMatchReceiverPhysicalDisplaysEnabled", "1");
        app->SetProperty("Tralvic.Audio.Mic.IsEnabled", "0");
        EXPECT_EQ(c.sent ? 2u : 0u, receiver.Calls("SetProperty").size()) << c.version;
        EXPECT_EQ(c.sent, app->isLumoReceiverVersionAtLeast("5.1.3")) << c.version;
    }
    receiver.SetVersion("Version 5.4.5");
    receiver.RefuseProperty("Tralvic.Refused");
    receiver.ClearCalls();
    app->SetProperty("Tralvic.Refused", "1");
    app->SetProperty("Tralvic.Accepted", "1");
    EXPECT_EQ((std::vector<std::string>{"SetProperty Tralvic.Refused=1", "SetProperty Tralvic.Accepted=1"}),
              receiver.Calls("SetProperty"));

    receiver.SetProperty("Tralvic.Text", "abc");
    receiver.SetProperty("Tralvic.Number", "42px");
    // Starts at 7 so that the 0 read from "abc" can be told from an untouched value; "42px" gives
    // its leading 42.
    int number = 7;
    app->GetProperty("Tralvic.Text", number);
    EXPECT_EQ(0, number);
    app->GetProperty("Tralvic.Number", number);
    EXPECT_EQ(42, number);
    app->GetProperty("Tralvic.Missing", number);
    EXPECT_EQ(42, number) << "a failed read keeps the value";
    app->Shutdown();
}

// ConfigureReceiver: the settings sent for a policy record, in order.
struct PolicyCase
{
    const char* name;
    // Applied to freshly made settings, so a case names only what differs from the defaults.
    std::function<void(CxSessionSettings&)> change;
    std::vector<std::string> sent;
};

TEST_F(AutomationClient, the_static_policy_becomes_receiver_settings)
{
    const std::vector<PolicyCase> cases = {
        {"defaults", [](CxSessionSettings&) {},
         {"Tralvic.Network.Timeout.IsMutable=1", "Tralvic.Audio.IsEnabled=1", "Tralvic.Audio.IsInStereo=1",
          "Tralvic.Audio.Quality=1", "Tralvic.IsBordersEnabled=0", "Tralvic.RecentWindowPositions=0 0",
          "Tralvic.ImageCodec.Quality=65", "Tralvic.ImageCodec.IsMutable=0", "Tralvic.Hotkeys.IsMutable=1"}},
        {"everything_given",
         [](CxSessionSettings& s) {
             // Timeouts outside their range are moved to its nearest end: 500 becomes 2000, 3000
             // becomes 5000 and 90000 becomes 60000.
             s.LumoErrorTimeout = 500, s.LumoDialogTimeout = 3000, s.LumoWarningTimeout = 90000;
             // Muting sends Audio.IsEnabled=0 and leaves out the stereo and quality settings.
             s.TimersGroupOverride = 0, s.Mute = 1, s.SoundOverride = 0, s.FullScreen = 0, s.ImageQuality = 80;
             s.ImageQualityMutable = true, s.UpdateAlgorithm = 2, s.SendAltEnd = 0, s.SendFirstKeyInHotkey = 1;
             s.HotkeySequence = "ctrl+alt+s", s.WarningColor = 0xFF00, s.WarningColorUnset = 0, s.KeysOverride = 0;
         },
         {"Tralvic.Network.Timeout.Error=2000", "Tralvic.Network.Timeout.Dialog=5000",
          "Tralvic.Network.Timeout.Warning=60000", "Tralvic.Network.Timeout.IsMutable=0", "Tralvic.Audio.IsEnabled=0",
          "Tralvic.Audio.IsMutable=0", "Tralvic.ImageCodec.Quality=80", "Tralvic.ImageCodec.IsMutable=1",
          "Tralvic.IsGlobalImageUpdateEnabled=1", "Tralvic.IsGlobalImageUpdateMutable=0",
          "Tralvic.Hotkeys.IsSendCtrlAltEndAsCtrlAltDeleteEnabled=0",
          "Tralvic.Hotkeys.IsSendFirstKeyInSequenceEnabled=1", "Tralvic.Hotkeys.SetupModeSequence=ctrl+alt+s",
          "Tralvic.ConnectionWarningColor=0xff00", "Tralvic.Hotkeys.IsMutable=0"}},
        {"timeouts_in_range_and_sound_quality",
         [](CxSessionSettings& s) {
             // 45000 is within range and passes unchanged, while 1000 is raised to 2000; the
             // dialog timeout is not given and so not sent.
             s.LumoErrorTimeout = 45000, s.LumoWarningTimeout = 1000, s.SoundQuality = 44, s.SoundStereo = 0;
             // With -1 no border or window position setting is sent, unlike with the default.
             s.FullScreen = -1;
         },
         {"Tralvic.Network.Timeout.Error=45000", "Tralvic.Network.Timeout.Warning=2000",
          "Tralvic.Network.Timeout.IsMutable=1", "Tralvic.Audio.IsEnabled=1", "Tralvic.Audio.IsInStereo=0",
          "Tralvic.Audio.Quality=2", "Tralvic.ImageCodec.Quality=65", "Tralvic.ImageCodec.IsMutable=0",
          "Tralvic.Hotkeys.IsMutable=1"}},
    };
    auto app = makeApplication();
    for (const PolicyCase& c : cases) {
        CxSessionSettings s;
        c.change(s);
        receiver.ClearCalls();
        EXPECT_EQ(0, app->ConfigureReceiver(&s));
        std::vector<std::string> sent;
        // The prefix "SetProperty " is 12 characters long, so substr(12) leaves name=value.
        for (const std::string& call : receiver.Calls("SetProperty "))
            sent.push_back(call.substr(12));
        EXPECT_EQ(c.sent, sent) << c.name;
    }
    for (int quality : {1, 11, 3, 44, 22, 2}) {
        CxSessionSettings s;
        s.SoundQuality = quality;
        receiver.ClearCalls();
        app->ConfigureReceiver(&s);
        const char* expected = quality == 1 || quality == 11 ? "0" : quality == 3 || quality == 44 ? "2" : "1";
        EXPECT_EQ(1u, receiver.Calls(std::string("SetProperty Tralvic.Audio.Quality=") + expected).size()) << quality;
    }
    receiver.ClearCalls();
    EXPECT_EQ(22, app->ConfigureReceiver(nullptr));
    EXPECT_TRUE(receiver.Calls().empty());
    app->Shutdown();
}

TEST_F(AutomationClient, the_dynamic_policy_is_passed_on_with_the_users_options_filling_its_gaps)
{
    CxAssignment a = ReceiverAssignment("h", -1, -1);
    a.m_DynamicPolicy = {"Tralvic.Usb.IsEnabled=1"};
    a.m_IsUsbDefault = true;
    // AddActive() returns the record to go on with; its two session numbers are what the calls
    // below pass and expect.
    a = queue.AddActive(a);
    auto app = makeApplication();
    CxSessionSettings muted;
    muted.Mute = 1;
    // The muted static policy goes in first and its own calls are cleared; the follow-focus
    // setting, given below as 1, is then expected as 0.
    app->ConfigureReceiver(&muted);
    receiver.ClearCalls();
    const std::vector<std::string> options = {"Tralvic.Hotkeys.IsKeyRepeatEnabled=0", "Tralvic.IsSnapEnabled=1"};
    // A value of "User choice" or -1 is a gap. Key repeat is filled from the user's option 0, the
    // log level has no option and falls back to INFO, and the borders setting has neither and is
    // dropped. Other.Setting is not passed on, and the given USB session 7 gives way to the
    // assignment's own number, sent last.
    app->OnConfigureReceiverWithDynamicPolicy(
        {"Tralvic.Log.Level=User choice", "Tralvic.Log.MaxFileSize=", "Tralvic.Log.NumBackupFiles=",
         "Tralvic.Audio.IsFollowsFocusEnabled=1", "Tralvic.Hotkeys.IsKeyRepeatEnabled=-1",
         "Tralvic.IsBordersEnabled=User choice", "Tralvic.Usb.ActiveSession=7", "Tralsend.Desktop.Wallpaper=0",
         "Other.Setting=1", "Tralvic.IsSnapEnabled"},
        options, a.m_SessionId, a.m_LumoSessionId);
    EXPECT_EQ((std::vector<std::string>{
                  "SetProperty Tralvic.Log.Level=INFO", "SetProperty Tralvic.Log.MaxFileSize=4096",
                  "SetProperty Tralvic.Log.NumBackupFiles=1", "SetProperty Tralvic.Audio.IsFollowsFocusEnabled=0",
                  "SetProperty Tralvic.Hotkeys.IsKeyRepeatEnabled=0", "SetProperty Tralsend.Desktop.Wallpaper=0",
                  "SetProperty Tralvic.IsSnapEnabled=Tralvic.IsSnapEnabled",
                  "SetProperty Tralvic.Usb.ActiveSession=" + std::to_string(a.m_LumoSessionId)}),
              receiver.Calls());

    // A value that is no gap is returned as it is, whatever the user's options hold.
    EXPECT_EQ("DEBUG", app->ApplyUserReceiverOptions("Tralvic.Log.Level", "DEBUG", options));
    EXPECT_EQ("", app->ApplyUserReceiverOptions("Tralvic.IsBordersEnabled", "-1", options));
    app->Shutdown();
}

TEST_F(AutomationClient, an_assignment_that_is_not_the_common_policy_one_only_gets_its_usb_default)
{
    CxAssignment common = ReceiverAssignment("common", -1, -1);
    // Both assignments are active, but only this one is marked for the common policy, so the DEBUG
    // level passed for the other must not reach the receiver.
    common.m_IsCommonPolicyDefault = true;
    common = queue.AddActive(common);
    CxAssignment other = ReceiverAssignment("other", -1, -1);
    other.m_DynamicPolicy = {"Tralvic.Usb.IsEnabled=1"};
    other.m_IsUsbDefault = true;
    other = queue.AddActive(other);
    auto app = makeApplication();
    receiver.ClearCalls();
    app->OnConfigureReceiverWithDynamicPolicy({"Tralvic.Log.Level=DEBUG"}, {}, other.m_SessionId,
                                              other.m_LumoSessionId);
    // The one setting sent carries the other assignment's own session number, as USB is its
    // default.
    EXPECT_EQ(std::vector<std::string>{"SetProperty Tralvic.Usb.ActiveSession=" +
                                       std::to_string(other.m_LumoSessionId)},
              receiver.Calls());
    app->Shutdown();
}

} // namespace
