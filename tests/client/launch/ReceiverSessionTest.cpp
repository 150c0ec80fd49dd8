// One receiver session through the receiver launcher, against a recording
// receiver on loopback whose session events the test sends back over Ice:
// set-up and settings, the connect request with busy retries, the states the
// events bring, the requests the supervision serves, the end of the session
// and of the receiver, and sessions starting one after another.

#include "CxLumoClient.h"
#include "CxPasswordHelper.h"
#include "CxProcess.h"
#include "DebugLog.h"
#include "LaunchTestSupport.h"
#include "LumoProcessSingleton.h"
#include "LumoCommunicatorSingleton.h"
#include "SysLogSink.h"

#include <IceUtil/Exception.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <future>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using ostrel_dovra_clientlib::CxProcess;
using ostrel_dovra_clientlib::CxSessionSettings;

using namespace LaunchTest;
using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxLumoClient;
using ostrel_dovra_clientlib::CxPasswordHelper;

namespace {

// Keeps just the lines that begin with "argv:", so the size of the result is the number of starts
// recorded. For example, "argv: a", "env", "argv: b" gives two lines.
std::vector<std::string> linesOf(const std::string& runs)
{
    std::vector<std::string> lines;
    std::istringstream in(runs);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 5, "argv:") == 0)
            lines.push_back(line);
    return lines;
}

// Fixture that plays the receiver's side of a session. A test launches Connect on a thread of its
// own, waits until the recording receiver has the connect request, sends events through the proxy
// from SessionEvents(), and reads the outcome from the queue. An event that ends the session is
// needed before finished() can become true, unless the launch fails by itself.
class ReceiverSession : public ::testing::Test
{
protected:
    // The endpoint line must be announced before a launch, since that is how the client finds the
    // recording receiver. The password store is one object for the whole process, so it is reset
    // to keep an earlier test's passwords out of this one.
    void SetUp() override
    {
        REQUIRE_PRIVATE_FOLDERS(install);
        install.Announce(receiver.EndpointLine());
        CxPasswordHelper::GetInstance()->Reset();
    }

    // Runs CxLumoClient::Connect for a as a connection thread would.
    struct Run
    {
        std::unique_ptr<CxLumoClient> launcher;
        std::future<bool> result;
        std::string errorText;
        // Starts at a value that the tests do not expect, so a 0 found afterwards was written by
        // Connect.
        int errorCode = -1;
    };
    // The assignment is captured by value. A test therefore has to fill in its fields before the
    // launch; changes made to its own copy afterwards do not reach the thread.
    std::unique_ptr<Run> launch(const CxAssignment& a, const CxSessionSettings& settings = CxSessionSettings())
    {
        auto run = std::make_unique<Run>();
        run->launcher = std::make_unique<CxLumoClient>(settings, "alice", "CORP");
        // The thread keeps this plain pointer. It stays valid when the unique_ptr is returned,
        // because the Run itself stays where it is on the heap.
        Run* r = run.get();
        // The explicit async policy matters: a deferred task would never report ready to
        // finished(), which would then wait until its limit.
        run->result = std::async(std::launch::async, [r, a] {
            // The error text and code are written on that thread, so tests read them only after
            // finished() has returned true.
            return r->launcher->Connect(a, r->errorText, r->errorCode, "", true);
        });
        return run;
    }
    // Polls with a zero wait, which leaves the result in the future; a test can still call get()
    // once afterwards.
    bool finished(Run& run, int limitMs = 30000)
    {
        return WaitFor([&] { return run.result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                       limitMs);
    }
    // Looks the state up in the queue by session id, because the test's own assignment object is a
    // copy that the launcher does not update.
    CxAssignmentState state(const CxAssignment& a) { return queue->GetAssignmentState(a.m_SessionId); }
    bool waitForState(const CxAssignment& a, CxAssignmentState wanted)
    {
        return WaitFor([&] { return state(a) == wanted; });
    }
    // The text the recording receiver notes for a connect request. A retry to the same address
    // gives the same text, so tests tell requests apart by counting: one entry for the first
    // request, two after one retry.
    std::string connectCall(const CxAssignment& a) { return "Connect " + a.m_Address + " 42966"; }
    // Fails a's first connect request for reason once it has come; the
    // session's events when the client has made its next request, else null.
    ZyrTralvic::IIceSessionEventsPrx failFirstRequest(const CxAssignment& a, ZyrTralvic::IIceConnectFailedReason reason)
    {
        // Null stands for a timeout. A gtest ASSERT cannot be used in a function that returns a
        // value, so callers assert on the result instead.
        if (!receiver.WaitForCall(connectCall(a)))
            return nullptr;
        ZyrTralvic::IIceSessionEventsPrx events = receiver.SessionEvents();
        events->OnConnecting();
        events->OnConnectFailed(reason);
        // One request is already recorded at this point, so a count of 2 means that exactly one
        // more has followed the failure.
        if (!WaitFor([&] { return receiver.Calls(connectCall(a)).size() == 2; }))
            return nullptr;
        return events;
    }

    // Members are built in this order and destroyed in reverse, so the temporary home is there
    // before the application, queue and receiver are set up and outlasts them all.
    TestSupport::TempHome home;
    LaunchApplication application;
    RegisteredQueue queue;
    ReceiverInstall install;
    RecordingReceiver receiver;
    SysLogCapture sysLog;
};

// Walks one session from its settings to its end. Each block relies on the state the one before it
// left, so the order of the events and requests matters.
TEST_F(ReceiverSession, is_configured_connected_supervised_and_ended_by_the_receivers_events)
{
    CxAssignment a = queue.AddActive("desk7");
    a.m_FriendlyName = "Trading desk";
    // These numbers come back below as properties: the size as preferred resolution, the offsets
    // as window position.
    a.m_Width = 1024, a.m_Height = 768, a.m_OffsetX = 10, a.m_OffsetY = 20;
    a.m_DynamicPolicy = {"Tralvic.Log.Level=DEBUG"};
    auto run = launch(a);
    // The settings go out before the connect request, so once that request is recorded the list of
    // properties read below is complete.
    ASSERT_TRUE(receiver.WaitForCall(connectCall(a)));
    // Property names carry the Lumo session id, while the queue, the alerts and the "ended" line
    // use m_SessionId. The two must not be mixed up.
    const std::string n = std::to_string(a.m_LumoSessionId);
    const std::vector<std::string> calls = receiver.Calls("SetProperty Tralvic.Session.");
    // Compares whole vectors, so an extra, missing or reordered property fails the test as well as
    // a wrong value.
    EXPECT_EQ((std::vector<std::string>{
                  "SetProperty Tralvic.Session." + n + ".RemoteDisplayWindow.Caption=Trading desk",
                  "SetProperty Tralvic.Session." + n + ".VirtualDisplay.IsPreferredResolutionEnabled=1",
                  "SetProperty Tralvic.Session." + n + ".VirtualDisplay.PreferredResolutionWidth=1024",
                  "SetProperty Tralvic.Session." + n + ".VirtualDisplay.PreferredResolutionHeight=768",
                  "SetProperty Tralvic.Session." + n + ".RemoteDisplayWindow.X=10",
                  "SetProperty Tralvic.Session." + n + ".RemoteDisplayWindow.Y=20",
                  "SetProperty Tralvic.Session." + n + ".Clipboard.IsEnabled=1"}),
              calls);
    EXPECT_EQ(1u, receiver.Calls("SetProperty Tralvic.Log.Level=DEBUG").size()) << "the dynamic policy";
    EXPECT_EQ(1u, receiver.Calls("SetProperty Tralvic.Audio.IsEnabled=1").size()) << "the static policy";
    EXPECT_EQ(1u, receiver.Calls("HideAuthenticationDialogs").size());

    ZyrTralvic::IIceSessionEventsPrx events = receiver.SessionEvents();
    ASSERT_TRUE(events);
    events->OnConnecting();
    // Read without waiting: the event's handler must have set the state by the time the call over
    // Ice returns.
    EXPECT_EQ(CxAssignmentState::Connecting, state(a));
    events->OnConnected();
    EXPECT_EQ(CxAssignmentState::Connected, state(a));
    EXPECT_TRUE(sysLog.Has("ALERT: Connection attempt SUCCEEDED [" + std::to_string(a.m_SessionId) + " - desk7]"));

    // A geometry request is answered from the receiver's display and window.
    receiver.SetResolution(1600, 900);
    // The flag is the request itself. The supervision clears it after storing the geometry, so
    // waiting for it to drop makes the values below ready to read.
    queue->SetWindowGeometryRequested(a.m_SessionId, true);
    ASSERT_TRUE(WaitFor([&] { return !queue->IsWindowGeometryRequested(a.m_SessionId); }));
    int x = 0, y = 0, w = 0, h = 0;
    queue->GetAssignmentWindowGeometry(a.m_SessionId, &x, &y, &w, &h);
    // The size differs from the preferred 1024 by 768 set above, so 1600 by 900 can only have come
    // from the receiver's display; 10 and 20 are the window offsets.
    EXPECT_EQ((std::vector<int>{10, 20, 1600, 900}), (std::vector<int>{x, y, w, h}));

    // A USB hand-over and a window move, served one per cycle.
    queue->MigrateUsbToNewSession(a.m_SessionId);
    // Asked for after the USB hand-over and served after it, so once the move is recorded the
    // hand-over must be too.
    queue->SetWindowMoveRequest(a.m_SessionId, "Tralvic.Session." + n + ".RemoteDisplayWindow.X", "300");
    ASSERT_TRUE(receiver.WaitForCall("SetProperty Tralvic.Session." + n + ".RemoteDisplayWindow.X=300"));
    const std::vector<std::string> tail = receiver.Calls("SetProperty Tralvic.");
    // Protects the index below: with fewer than two entries the unsigned size() - 2 would wrap
    // round.
    ASSERT_GE(tail.size(), 2u);
    // The move to 300 is the last property set, so the USB hand-over is the entry just before it.
    EXPECT_EQ("SetProperty Tralvic.Usb.ActiveSession=" + n, tail[tail.size() - 2]);

    // Read while the receiver still runs, because the check after the session needs the id of the
    // process that was stopped.
    const int pid = LumoProcessSingleton::GetInstance()->GetPid();
    events->OnDisconnect(ZyrTralvic::DisconnectBySender);
    ASSERT_TRUE(finished(*run));
    EXPECT_TRUE(run->result.get());
    EXPECT_EQ(0, run->errorCode);
    EXPECT_EQ("", run->errorText);
    EXPECT_EQ(CxAssignmentState::Disconnected, state(a));
    EXPECT_EQ(1u, receiver.Calls("Session.Destroy").size());
    // Signal 0 delivers nothing and only tests whether the process can be signalled. A failure
    // here means that the process is gone, and also reaped, since a zombie would still be found.
    EXPECT_TRUE(kill(pid, 0) != 0) << "the last session stopped the receiver";
    EXPECT_TRUE(application.HasLine("ended: 1 4 " + std::to_string(a.m_SessionId)));
    EXPECT_TRUE(sysLog.Has("ALERT: Connection DISCONNECTED [" + std::to_string(a.m_SessionId) + " - desk7]"));
}

// Covers both sides of the limit: five busy answers leave the sixth request to get through, while
// six use up all the attempts and fail the session.
TEST_F(ReceiverSession, a_busy_receiver_is_asked_again_every_second_up_to_six_times)
{
    CxAssignment a = queue.AddActive("desk7");
    receiver.SetPendingConnects(5);
    auto run = launch(a);
    // Five pending answers plus the one that is accepted make six requests.
    ASSERT_TRUE(WaitFor([&] { return receiver.Calls(connectCall(a)).size() == 6; }));
    receiver.SessionEvents()->OnConnecting();
    receiver.SessionEvents()->OnDisconnect(ZyrTralvic::DisconnectByClient);
    ASSERT_TRUE(finished(*run));
    EXPECT_EQ(CxAssignmentState::Disconnected, state(a));

    CxAssignment b = queue.AddActive("desk8");
    // Made just before the second launch, so that the lock message is looked for in this session's
    // log lines and not in those of the first.
    SysLogCapture secondRun;
    receiver.SetPendingConnects(6);
    run = launch(b);
    ASSERT_TRUE(finished(*run));
    // Connect returns true although the session failed. The outcome is in the assignment state;
    // the return value alone does not say that a connection was made.
    EXPECT_TRUE(run->result.get());
    EXPECT_EQ(6u, receiver.Calls(connectCall(b)).size());
    EXPECT_EQ(CxAssignmentState::Failed, state(b));
    // This message is logged when a session ends with the connection lock still held, as the
    // unavailable assignment below shows. A failure after the last busy answer has to release the
    // lock itself.
    EXPECT_FALSE(secondRun.Has("Lock held after disconnect processed.  Fixing.")) << "released when it failed";
}

// The first lookup failure leads to a second request, the second one ends the session. In between,
// the test shows that the retry is sent once and not again in each supervision cycle.
TEST_F(ReceiverSession, an_unresolved_name_is_retried_once_by_address)
{
    CxAssignment a = queue.AddActive("desk7");
    auto run = launch(a);
    ASSERT_TRUE(receiver.WaitForCall(connectCall(a)));
    receiver.SessionEvents()->OnConnecting();
    receiver.SessionEvents()->OnConnectFailed(ZyrTralvic::ConnectFailedDnsLookupFailed);
    ASSERT_TRUE(WaitFor([&] { return receiver.Calls(connectCall(a)).size() == 2; }));
    // Later cycles do not ask again while the retry runs. A window-geometry
    // request, put off once a cycle while the session is connecting, counts
    // two whole cycles after the one that sent the retry.
    const int debugBefore = DebugValue();
    SetDebugValue(DebugToSysLog); // the debug lines go to the captured system log
    // Counts the log lines that begin with the deferral text for this session; anything after that
    // text is ignored.
    const auto deferred = [&] {
        const std::string line = "LumoClientApplication::connectTo( desk7 ): Get Window Geometry " +
                                 std::to_string(a.m_SessionId) + " [DEFERRED]";
        size_t count = 0;
        for (const std::string& l : sysLog.Lines())
            count += l.compare(0, line.size(), line) == 0 ? 1 : 0;
        return count;
    };
    // The request stays set while the session is connecting, so each cycle logs one more deferral.
    // That makes cycles countable without relying on their length.
    queue->SetWindowGeometryRequested(a.m_SessionId, true);
    const bool twoCycles = WaitFor([&] { return deferred() >= 2; });
    // Put back before the assertion, which leaves the test at once when it fails.
    SetDebugValue(debugBefore);
    ASSERT_TRUE(twoCycles) << "the supervision stopped putting the request off";
    // Still the first request and its one retry, although the supervision has gone round at least
    // twice since.
    EXPECT_EQ(2u, receiver.Calls(connectCall(a)).size());
    receiver.SessionEvents()->OnConnectFailed(ZyrTralvic::ConnectFailedDnsLookupFailed);
    ASSERT_TRUE(finished(*run));
    EXPECT_EQ(CxAssignmentState::Failed, state(a));
    EXPECT_TRUE(application.HasLine("message: The connection to the remote resource could not be established: The "
                                    "hostname has not been resolved by the DNS server"));
}

// The retry by address belongs to the request that failed on the name: a
// later request of the same session that fails so gets its own retry.
TEST_F(ReceiverSession, a_later_request_that_fails_on_the_name_is_retried_by_address_too)
{
    CxAssignment a = queue.AddActive("desk7");
    auto run = launch(a);
    // The requests add up over the test: 1 is the first, 2 its retry by address, 3 the new one
    // after the refused credentials, 4 the retry of that one.
    ZyrTralvic::IIceSessionEventsPrx events = failFirstRequest(a, ZyrTralvic::ConnectFailedDnsLookupFailed);
    ASSERT_TRUE(events);
    events->OnConnected();
    // The sender refuses the credentials later on: a new request, which then
    // fails on the name.
    events->OnConnectFailed(ZyrTralvic::ConnectFailedNotAuthenticated);
    ASSERT_TRUE(WaitFor([&] { return receiver.Calls(connectCall(a)).size() == 3; }));
    events->OnConnectFailed(ZyrTralvic::ConnectFailedDnsLookupFailed);
    ASSERT_TRUE(WaitFor([&] { return receiver.Calls(connectCall(a)).size() == 4; }))
        << "the later request got no retry and stays Connecting";
    // The second lookup failure must not count as final: the fourth request is still open, so the
    // session is connecting and not failed.
    EXPECT_EQ(CxAssignmentState::Connecting, state(a));
    events->OnConnected();
    EXPECT_TRUE(WaitFor([&] { return state(a) == CxAssignmentState::Connected; }));
    events->OnDisconnect(ZyrTralvic::DisconnectByClient);
    ASSERT_TRUE(finished(*run));
    EXPECT_EQ(CxAssignmentState::Disconnected, state(a));
}

// After a refusal the stored password must not be offered again, so the next prompt has to reach
// the user, whose answer is passed back to the receiver.
TEST_F(ReceiverSession, refused_credentials_lead_to_a_new_connect_and_the_users_answer)
{
    // Stored so that there is a password the refusal has to discard. If it were kept, the prompt
    // would be answered with "wrong" and no dialog would appear.
    CxPasswordHelper::GetInstance()->SetPassword("alice", "wrong");
    CxAssignment a = queue.AddActive("desk7");
    auto run = launch(a);
    ZyrTralvic::IIceSessionEventsPrx events = failFirstRequest(a, ZyrTralvic::ConnectFailedNotAuthenticated);
    ASSERT_TRUE(events);
    EXPECT_EQ(CxAssignmentState::Connecting, state(a));

    application.answers = {{"CORP\\alice", "right"}};
    // Starts as false, so true afterwards shows that the prompt handler has set it.
    bool ok = false;
    std::string user, password;
    // The prompt call does not return until the user has answered. It runs on another thread while
    // this one plays the GUI; made directly from here, it would wait for an answer that nobody
    // gives.
    ASSERT_TRUE(AnswerWhile([&] { events->OnPromptUsernamePassword(ok, user, password); }));
    EXPECT_TRUE(ok);
    EXPECT_EQ("CORP\\alice", user);
    EXPECT_EQ("right", password);
    events->OnConnected();
    events->OnDisconnect(ZyrTralvic::DisconnectByClient);
    ASSERT_TRUE(finished(*run));
}

// Stands for any failure after the automation client is made: the system log
// (where the debug lines go) throws at the line of the session's settings.
void throwAtTheSettings(const char* text)
{
    // Throws at this one line and ignores all others. The exception rises through the logging call
    // into Connect, at a point where the receiver is in use but no connect request has been sent.
    if (std::strstr(text, "Applying properties from session"))
        throw std::runtime_error("no more memory");
}

// A failure in the middle of set-up must still undo what was done: the session is counted out and,
// being the last, stops the receiver.
TEST_F(ReceiverSession, an_exception_after_the_automation_client_is_made_still_leaves_the_receiver)
{
    CxAssignment a = queue.AddActive("desk7");
    // Debug output has to be on and sent to the system log, or the line that sets off the
    // exception would never reach the sink.
    SetDebugValue(DebugToSysLog);
    SetSysLogSink(throwAtTheSettings);
    auto run = launch(a);
    // The result is kept and asserted only after the sink and the debug setting are reset; a
    // failed assertion here would leave the throwing sink in place for later tests.
    const bool ended = finished(*run);
    SetSysLogSink(nullptr);
    SetDebugValue(0);
    ASSERT_TRUE(ended);
    // Here Connect does return false, unlike for sessions that fail in the ordinary way, which
    // return true with the state Failed.
    EXPECT_FALSE(run->result.get());
    EXPECT_EQ(22, run->errorCode);
    EXPECT_EQ("Unknown Exception Caught", run->errorText);
    EXPECT_TRUE(LumoProcessSingleton::IsSessionCountZero()) << "counted out";
    EXPECT_NE(std::string::npos, install.AudioHelper().find("stop")) << "the receiver stopped with its last session";
    EXPECT_TRUE(receiver.Calls("Connect").empty());
}

// No disconnect event is sent in this test, so the session can only end because the client notices
// by itself that the process is gone.
TEST_F(ReceiverSession, a_receiver_that_dies_disconnects_its_session)
{
    CxAssignment a = queue.AddActive("desk7");
    auto run = launch(a);
    ASSERT_TRUE(receiver.WaitForCall(connectCall(a)));
    receiver.SessionEvents()->OnConnected();
    // SIGKILL cannot be caught, so the process gets no chance to shut down in an orderly way.
    kill(LumoProcessSingleton::GetInstance()->GetPid(), SIGKILL);
    ASSERT_TRUE(finished(*run));
    EXPECT_EQ(CxAssignmentState::Disconnected, state(a));
    EXPECT_TRUE(sysLog.Has("tralvic ended unexpectedly"));
    EXPECT_TRUE(LumoProcessSingleton::IsSessionCountZero());
}

// Creating a session and connecting it are separate steps: the second session is created while the
// first is still connecting, but its connect request waits for the lock.
TEST_F(ReceiverSession, the_next_session_starts_only_once_the_one_before_is_connected)
{
    CxAssignment a = queue.AddActive("desk7");
    CxAssignment b = queue.AddActive("desk8");
    auto first = launch(a);
    ASSERT_TRUE(receiver.WaitForCall(connectCall(a)));
    // Fetched before the second launch, because SessionEvents() is used further down for the
    // events of the session created last.
    ZyrTralvic::IIceSessionEventsPrx firstEvents = receiver.SessionEvents();
    auto second = launch(b);
    ASSERT_TRUE(WaitFor([&] { return receiver.SessionsCreated() == 2; }));
    // The condition is never true, so this just lets 1.5 seconds pass, time in which a request
    // that did not wait for the lock would show up.
    WaitFor([] { return false; }, 1500);
    EXPECT_TRUE(receiver.Calls(connectCall(b)).empty()) << "waits for the connection lock";
    // Being connected releases the lock, which lets the second session send its request.
    firstEvents->OnConnected();
    ASSERT_TRUE(receiver.WaitForCall(connectCall(b)));
    EXPECT_EQ(1u, linesOf(install.Runs()).size()) << "one receiver for both";
    receiver.SessionEvents()->OnConnected();
    firstEvents->OnDisconnect(ZyrTralvic::DisconnectByClient);
    ASSERT_TRUE(finished(*first));
    // One of two sessions has ended, so the count goes from 2 to 1 and the shared receiver must
    // keep running; it reaches zero only after the second one ends.
    EXPECT_FALSE(LumoProcessSingleton::IsSessionCountZero());
    receiver.SessionEvents()->OnDisconnect(ZyrTralvic::DisconnectByClient);
    ASSERT_TRUE(finished(*second));
    EXPECT_TRUE(LumoProcessSingleton::IsSessionCountZero());
}

TEST_F(ReceiverSession, an_unavailable_assignment_is_not_connected)
{
    CxAssignment a = queue.AddActive("desk7");
    // Changes only the test's copy, which launch() then hands to Connect, so the launcher has to
    // go by the assignment it is given.
    a.m_State = CxAssignmentState::Unavailable;
    auto run = launch(a);
    ASSERT_TRUE(finished(*run));
    EXPECT_TRUE(run->result.get());
    EXPECT_TRUE(receiver.Calls("Connect").empty());
    EXPECT_TRUE(receiver.Calls("SetProperty Tralvic.Session.").empty());
    EXPECT_TRUE(application.HasLine("connection status dialog"));
    // No request is sent, so no event can release the connection lock. It is still held when the
    // session is wound up, and is released and logged there.
    EXPECT_TRUE(sysLog.Has("Lock held after disconnect processed.  Fixing."));
}

TEST_F(ReceiverSession, without_an_installed_receiver_the_session_fails)
{
    // Both are needed: the empty line withdraws the endpoint that SetUp announced, and Remove()
    // takes away the program that would be started.
    install.Announce("");
    install.Remove();
    CxAssignment a = queue.AddActive("desk7");
    auto run = launch(a);
    ASSERT_TRUE(finished(*run));
    // As with a busy receiver, the failure shows in the state and not in the return value.
    EXPECT_TRUE(run->result.get());
    EXPECT_EQ(CxAssignmentState::Failed, state(a));
    EXPECT_TRUE(LumoProcessSingleton::IsSessionCountZero());
}

TEST_F(ReceiverSession, an_endpoint_file_of_another_user_keeps_the_receiver_from_starting_and_fails_the_session)
{
    // The file name ends in the id of this process, so process 4711 would look for
    // ".iceauto.4711".
    const std::string path = install.EndpointDirectory() + "/.iceauto." + std::to_string(getpid());
    // Holds the endpoint of the receiver that really listens. If the client used the file, calls
    // would be recorded, so the empty list below shows that it did not.
    std::ofstream(path) << receiver.EndpointLine();
    // Only root may give a file away, so without those rights the case cannot be set up and is
    // skipped.
    if (geteuid() != 0 || chown(path.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "making a file of another user needs root";
    CxAssignment a = queue.AddActive("desk7");
    auto run = launch(a);
    ASSERT_TRUE(finished(*run));
    EXPECT_EQ(CxAssignmentState::Failed, state(a)) << "not left waiting";
    EXPECT_TRUE(install.Runs().empty()) << "no receiver was started";
    EXPECT_TRUE(receiver.Calls().empty()) << "the planted proxy was not used";
    EXPECT_TRUE(sysLog.Has("Exception caught when trying to initialize a new LumoClientApplication"));
    // Later launches in this process look for the same name, so the file must not stay behind.
    unlink(path.c_str());
    // Destroying a communicator that does not exist goes through a null Ice handle and throws. The
    // exception is thus the proof that the failed start left none.
    EXPECT_THROW(LumoCommunicatorSingleton::Destroy(), IceUtil::NullHandleException)
        << "nothing of the failed start-up stays";
}

TEST(ReceiverLauncherProbe, finds_the_start_script_under_the_first_install_base_that_has_one)
{
    TestSupport::TempHome home;
    ReceiverInstall four("vadidurarizu-4");
    REQUIRE_PRIVATE_FOLDERS(four);
    // A marker value: where the search fails, the path must still hold it, which shows that the
    // output is written on success only.
    std::string path = "untouched";
    EXPECT_TRUE(CxLumoClient().LocateLumoClient(path));
    EXPECT_EQ(four.directory() + "/tralvic.sh", path);
    EXPECT_TRUE(CxLumoClient().IsAvailable());
    // A start script under the -5 base wins, even one that may not run: the
    // runnable one under -4 is not taken.
    const std::string five = "/opt/vadidurarizu-5/tralvic";
    // Written without the flag that makes it executable. The search stops at this file and fails;
    // it does not fall back to the -4 base.
    ClientTest::PrivateFolders::Write(five + "/tralvic.sh", "");
    path = "untouched";
    EXPECT_FALSE(CxLumoClient().LocateLumoClient(path));
    EXPECT_EQ("untouched", path);
    EXPECT_FALSE(CxLumoClient().IsAvailable());
    // The same file made executable: the search now succeeds, and with the -5 path although -4 is
    // still installed.
    ClientTest::PrivateFolders::Write(five + "/tralvic.sh", "#!/bin/sh\n", true);
    EXPECT_TRUE(CxLumoClient().LocateLumoClient(path));
    EXPECT_EQ(five + "/tralvic.sh", path);

    // None left; one in a folder named by a variable the client once read is
    // not looked at.
    std::filesystem::remove_all("/opt/vadidurarizu-5");
    four.Remove();
    TestSupport::TempDir elsewhere;
    // A runnable script in the right folder layout, so the only reason not to find it is that the
    // variable is not consulted.
    ClientTest::PrivateFolders::Write(elsewhere.path() + "/vadidurarizu-5/tralvic/tralvic.sh", "#!/bin/sh\n", true);
    EnvironmentGuard variable("MORVIK_OPT_DIR", elsewhere.path().c_str());
    path = "untouched";
    EXPECT_FALSE(CxLumoClient().LocateLumoClient(path));
    EXPECT_EQ("untouched", path);
    EXPECT_FALSE(CxLumoClient().IsAvailable());
}

// Only a value equal to 1 turns supplying off. Hexadecimal 0x1 counts as 1, while 2 or a missing
// value does not, and of two entries for the same key the first decides: 0 followed by 1 still
// supplies.
TEST(ReceiverLauncherProbe, credentials_are_supplied_unless_the_policy_always_prompts)
{
    struct
    {
        std::vector<std::string> policy;
        bool supply;
    } cases[] = {
        {{}, true},
        {{"Tralvic.IsAlwaysPromptCredentialsEnabled=1"}, false},
        {{"Tralvic.IsAlwaysPromptCredentialsEnabled=0x1"}, false},
        {{"Tralvic.IsAlwaysPromptCredentialsEnabled=0"}, true},
        {{"Tralvic.IsAlwaysPromptCredentialsEnabled=2"}, true},
        {{"Tralvic.IsAlwaysPromptCredentialsEnabled"}, true},
        {{"Tralvic.IsAlwaysPromptCredentialsEnabled=0", "Tralvic.IsAlwaysPromptCredentialsEnabled=1"}, true},
    };
    CxLumoClient probe;
    for (const auto& c : cases)
        EXPECT_EQ(c.supply, probe.MaySupplyCredentials(c.policy)) << ::testing::PrintToString(c.policy);
}

} // namespace
