// A connection thread against the process's queue and recording launchers:
// the launcher and log lines by protocol, unreachable resources, waiting
// without spinning, the end of the thread after a launcher's exception, and
// the debugging dump.

#include "AssignmentTestSupport.h"

#include "ConnectionThread.h"
#include "CxSessionIdSingleton.h"
#include "DebugLog.h"
#include "GatewayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxSessionIdSingleton;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace {

using namespace AssignmentTest;
using Lines = std::vector<std::string>;

// Counts lines equal to the whole text, not lines containing it, so the newline that ends the
// debug lines must be part of the argument, while the INFO lines are given without one.
int count(const Lines& lines, const std::string& line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class ConnectionThreadTest : public ::testing::Test
{
protected:
    // Each test begins with a started thread that has not been activated. The configuration and
    // the launchers are filled in before start(), so the thread cannot see them half set; tests
    // that need a lasting session switch endAtOnce off.
    ConnectionThreadTest()
    {
        CxSessionIdSingleton::Reset();
        configuration->DefaultUsername = "alice";
        configuration->DefaultDomain = "CORP";
        configuration->AuthenticateByUsernameOnly = 1;
        launchers.endAtOnce = true;
        thread.start();
    }
    // Open sessions are ended first so that a thread still inside a launcher can come back. Then
    // the thread is told to stop and waited for, because the members it uses are destroyed right
    // after this body.
    ~ConnectionThreadTest() override
    {
        launchers.EndAll();
        thread.Stop();
        thread.wait();
    }

    int queueOne(int protocol, const std::string& host, const std::string& address)
    {
        CxAssignment a;
        a.m_Hostname = host;
        a.m_Address = address;
        queue->AddPendingAssignment(a, protocol);
        return a.m_SessionId;
    }
    // Activates the thread and waits until it is done with what it took.
    bool serveOne()
    {
        CxSessionSettings policy;
        policy.Width = 1111;
        thread.Activate(policy);
        // This wait needs IsActive() to be true once Activate returns; otherwise it could end
        // before the thread had looked at the queue.
        return WaitFor([&] { return !thread.IsActive(); });
    }

    GatewayTest::LogRecorder log;
    TestConfiguration configuration;
    RegisteredQueue queue;
    RecordingLaunchers launchers;
    ConnectionThread thread{configuration.get(), launchers};
};

struct ProtocolCase
{
    const char* name;
    int protocol;
    std::string address;
    std::string connect; // what the launcher was asked for
    CxAssignmentState state;
    Lines lines; // the thread's system-log lines
};

void PrintTo(const ProtocolCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectionThreadProtocols : public ConnectionThreadTest, public ::testing::WithParamInterface<ProtocolCase>
{
};

TEST_P(ConnectionThreadProtocols, serve_the_taken_assignment_by_its_protocol)
{
    const ProtocolCase& c = GetParam();
    const int id = queueOne(c.protocol, "desk", c.address);
    ASSERT_TRUE(serveOne());
    const std::vector<LaunchRecord> records = launchers.Records();
    // One record is expected for every case, also for those that connect nothing; there connect is
    // empty.
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(c.protocol, records[0].protocol);
    EXPECT_EQ("alice", records[0].user);
    EXPECT_EQ("CORP", records[0].domain);
    EXPECT_EQ(1111, records[0].settings.Width);
    EXPECT_EQ(c.connect, records[0].connect);
    EXPECT_FALSE(records[0].useDomainInLogon);
    EXPECT_EQ(c.state, queue->GetAssignmentState(id));
    // Reads the log afresh on each call, so the wait below can see lines that arrive late, and
    // drops the debug lines.
    const auto infoLines = [&] {
        Lines info;
        for (const std::string& line : log.Lines())
            if (line.compare(0, 5, "INFO:") == 0)
                info.push_back(line);
        return info;
    };
    // The thread is idle again before it writes its "Ended" line.
    WaitFor([&] { return infoLines().size() >= c.lines.size(); });
    // The wait's result is not checked, since a missing line shows here as a difference between
    // the two lists.
    EXPECT_EQ(c.lines, infoLines());
    EXPECT_TRUE(thread.IsRunning());
}

const std::string Target = "INFO: Connection target [desk]";
const std::string Ended = "INFO: Connection target [desk] Ended";

// Protocol 2 with an address, for example, must ask for "rdp", log target, protocol and end, and
// finish as Disconnected. Protocols 101 and 4 stay Pending as nothing is connected, and without an
// address not even the Ended line is written.
INSTANTIATE_TEST_SUITE_P(
    Thread, ConnectionThreadProtocols,
    ::testing::Values(
        ProtocolCase{"rdp6_goes_to_rdesktop", 2, "10.0.0.1", "rdp", CxAssignmentState::Disconnected,
                     {Target, "INFO: Connection protocol [RDP]", Ended}},
        ProtocolCase{"automatic_goes_to_the_receiver", 0, "10.0.0.1", "lumo", CxAssignmentState::Disconnected,
                     {Target, "INFO: Connection protocol [Lumo]", Ended}},
        ProtocolCase{"invalid_protocol_connects_nothing", 101, "10.0.0.1", "", CxAssignmentState::Pending,
                     {Target, "INFO: Connection protocol [INVALID]", Ended}},
        ProtocolCase{"console_connects_nothing_silently", 4, "10.0.0.1", "", CxAssignmentState::Pending, {Ended}},
        ProtocolCase{"no_address_is_unavailable", 3, "", "", CxAssignmentState::Unavailable, {}}),
    CaseName());

TEST_F(ConnectionThreadTest, nothing_to_take_sends_the_thread_back_to_waiting)
{
    ASSERT_TRUE(serveOne());
    EXPECT_TRUE(thread.IsRunning());
    // One look, then it sleeps until the next activation (no spinning).
    DeliverEvents();
    EXPECT_EQ(1, count(log.Lines(), "ConnectionThread::run(): Assignment Already Taken\n"));
    // The same thread must still take work after a look that found nothing; the one connect
    // counted below comes from this second activation.
    queueOne(3, "desk", "10.0.0.1");
    ASSERT_TRUE(serveOne());
    EXPECT_EQ(1u, launchers.ConnectCount());
}

TEST_F(ConnectionThreadTest, a_launcher_exception_ends_the_thread)
{
    launchers.throwOnConnect = true;
    queueOne(3, "desk", "10.0.0.1");
    CxSessionSettings policy;
    thread.Activate(policy);
    ASSERT_TRUE(WaitFor([&] { return !thread.IsRunning(); }));
    EXPECT_FALSE(thread.IsActive());
    EXPECT_EQ(1, count(log.Lines(), "INFO: Connection target [desk] Error (Unknown Exception Caught in "
                                    "ConnectionThread)"));
    EXPECT_EQ(0, count(log.Lines(), Ended));
}

TEST_F(ConnectionThreadTest, prints_its_state_only_when_debugging_is_allowed)
{
    thread.Print();
    EXPECT_EQ(0, count(log.Lines(), "ConnectionThread:Print( )\n"));
    setenv("MORVIK_ENV_ALLOW_DEBUGGING", "", 1);
    thread.Print();
    // Removed before the checks, since a failed ASSERT leaves the test early and the variable
    // would stay set for the whole process.
    unsetenv("MORVIK_ENV_ALLOW_DEBUGGING");
    const Lines lines = log.Lines();
    const auto first = std::find(lines.begin(), lines.end(), "ConnectionThread:Print( )\n");
    ASSERT_NE(lines.end(), first);
    // Compared up to the end of the log, so the dump must be exactly these four lines; -1 stands
    // where no assignment has been taken.
    EXPECT_EQ(Lines({"ConnectionThread:Print( )\n", "THREAD FOR ASSIGNMENT -1\n", "           m_IsActive  = False\n",
                     "           m_IsRunning = True\n"}),
              Lines(first, lines.end()));
}

// The client's end while two sessions run and a third thread idles: every
// connection thread stops its session and ends, and the end returns only
// then. Sessions whose launcher does not heed the stop are ended by the
// launchers' AbortSessions once the end's limit has passed.
struct ThreadEndCase
{
    const char* name;
    bool stopsIgnored;
    std::chrono::milliseconds limit;
    bool aborted;
};

void PrintTo(const ThreadEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectionThreadEnd : public ConnectionThreadTest,
                            public ::testing::WithParamInterface<ThreadEndCase>
{
};

TEST_P(ConnectionThreadEnd, stops_every_session_and_waits_for_every_thread)
{
    const ThreadEndCase& c = GetParam();
    launchers.endAtOnce = false;
    launchers.stopsIgnored = c.stopsIgnored;
    ConnectionThread second(configuration.get(), launchers);
    ConnectionThread idle(configuration.get(), launchers);
    second.start();
    idle.start();
    queueOne(3, "desk1", "10.0.0.1");
    queueOne(1, "desk2", "10.0.0.2");
    CxSessionSettings policy;
    thread.Activate(policy);
    second.Activate(policy);
    // Without this wait EndAll could run before the launchers had been entered, and there would be
    // no session to stop.
    ASSERT_TRUE(WaitFor([&] { return launchers.RunningSessions().size() == 2; }));

    ConnectionThread::EndAll(c.limit);
    // No waiting here: the threads must already be finished when EndAll returns, including the
    // idle one, which was not activated.
    for (ConnectionThread* t : {&thread, &second, &idle}) {
        EXPECT_TRUE(t->isFinished());
        EXPECT_FALSE(t->IsRunning());
    }
    EXPECT_EQ(0, launchers.ConnectsInProgress());
    const std::vector<LaunchRecord> records = launchers.Records();
    ASSERT_EQ(2u, records.size());
    // The stop must be recorded in both cases, also where it is ignored and the abort has to end
    // the session.
    for (const LaunchRecord& r : records)
        EXPECT_TRUE(r.stopped) << r.assignment.m_Hostname;
    EXPECT_EQ(c.aborted, launchers.aborts > 0);
}

// Sixty seconds leaves ample room for sessions that heed the stop, so no abort is expected; ten
// milliseconds soon pass for those that do not, and the abort must come.
INSTANTIATE_TEST_SUITE_P(Thread, ConnectionThreadEnd,
                         ::testing::Values(ThreadEndCase{"sessions_end_when_stopped", false,
                                                         std::chrono::seconds(60), false},
                                           ThreadEndCase{
                                               "sessions_that_ignore_the_stop_are_aborted", true,
                                               std::chrono::milliseconds(10), true}),
                         CaseName());

} // namespace
