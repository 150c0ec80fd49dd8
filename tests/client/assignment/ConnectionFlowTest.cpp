// The connection manager end to end against the test allocation service on
// loopback, with recording launchers and the role selection window: a Connect
// becomes queued assignments run by connection threads, with role choice,
// protocol and geometry per assignment, fail-over between servers, step-down,
// queued connect and reconnect requests, failure messages, the reuse of idle
// threads, a cancel during a request, the end of the last session, and no
// thread left behind by the reset after an automatic connect.

#include "AssignmentTestSupport.h"
#include "RoleSelectionAnswer.h"

#include "ClientEvents.h"
#include "ConnectionGlobals.h"
#include "ConnectionManager.h"
#include "CxObject.h"
#include "CxPasswordHelper.h"
#include "CxSessionIdSingleton.h"
#include "GatewayTestSupport.h"
#include "GlobalServices.h"
#include "UiTestSupport.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxObject;
using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_clientlib::CxSessionIdSingleton;
using ostrel_dovra_morvik::ConnectionManager;

namespace {

using namespace AssignmentTest;
using GatewayTest::StartService;
using GatewayTest::Transport;
using Lines = std::vector<std::string>;

// Compared as a whole in two places: in the box shown once fail-over has run out of servers,
// behind the title "Morvik - Error: ", and in the event posted to the application when the service
// closes the connection, behind "error: ".
const char* const UnableToContact =
    "The application is unable to contact the Tarnix server or any of the failover servers.\n\n"
    "Verify that you have typed the correct Tarnix server name or IP address";

// A TLS layer that fails (an untrusted certificate) is a failure to connect securely.
const char* const NoSecureConnection = "The application is unable to make a secure connection (SSL) to the Tarnix "
                                       "server.  Please contact your administrator.";

// Answers an error box with Ok, as a user would, and notes "TITLE: TEXT";
// false, so that every later box is answered too. For UiTest::WhenShown.
bool answerErrorBox(QWidget* w, Lines& shown)
{
    // The cast gives null for any widget that is not a message box, so other windows are left
    // alone here. Of the message boxes, just a critical one with an Ok button counts as an error
    // box.
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box || box->icon() != QMessageBox::Critical || !box->button(QMessageBox::Ok))
        return false;
    // The texts are read before the click, because the click closes the box and its owner may then
    // destroy it.
    shown.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
    box->button(QMessageBox::Ok)->click();
    return false;
}

// Builds a whole client around one ConnectionManager, with a real queue and service and with
// recorders for what the manager posts, launches and resets. A test calls serve, adjusts the
// configuration, calls Start and then waits by turning the event loop, since results arrive from
// other threads as posted events. Nothing is launched until Start is called, so settings may be
// changed freely up to then.
class ConnectionFlowTest : public ::testing::Test
{
protected:
    ConnectionFlowTest()
    {
        // Roles, pending requests, user names, the stored password and the session numbers belong
        // to the process, not to the manager. They are cleared here so that a test does not start
        // with what an earlier one in the same process left behind.
        _g_SetForcedRole(QString());
        _g_SetConnectionRole(QString());
        std::string a, b;
        // The loop ends because each Get takes one entry out of the list; the values themselves
        // are dropped.
        while (_g_IsPendingConnect())
            _g_GetPendingConnect(a, b);
        while (_g_IsPendingReconnect())
            _g_GetPendingReconnect(a, b);
        g_ConnectionUser.clear();
        g_FirstConnectionUser.clear();
        g_SelectedProtocol = 0;
        CxPasswordHelper::GetInstance()->Reset();
        // Tests compare session numbers with fixed values, such as 0 and 1 for the first two
        // sessions, so the count has to begin afresh.
        CxSessionIdSingleton::Reset();
        configuration->DefaultUsername = "alice@corp";
        configuration->DefaultDomain = "CORP";
        // Makes the test service's certificate trusted. The untrusted certificate case clears this
        // setting again, and another test points it to a file that does not exist.
        configuration->CertificateAuthorityFile = GatewayTest::Certificate().CertificatePem();
        // The plain case: one server, no automatic connect and no reset afterwards. Tests of those
        // features switch them on after this constructor and before Start.
        configuration->Failover = 0;
        configuration->Autodial = 0;
        configuration->ResetAfterSession = false;
        // The size of the login window's screen, and its spanning, which assignments without a
        // size of their own take over. The tests look for 1280, 1024 and true in the launched
        // assignments.
        configuration->m_UiWidth = 1280;
        configuration->m_UiHeight = 1024;
        configuration->m_UiSpanning = true;
        // Made last, because it is handed the configuration, the application, the host and the
        // launchers, and these must be ready and set up by then.
        manager.reset(new ConnectionManager(nullptr, "Morvik", configuration.get(), &application, host, launchers));
    }
    ~ConnectionFlowTest() override
    {
        // EndAll also covers sessions that connect later, so a connection thread that is only now
        // reaching its launcher does not block. Once no Connect call is in progress the manager
        // can be destroyed, and the events it posted are delivered while the application object
        // still exists.
        launchers.EndAll();
        WaitFor([&] { return launchers.ConnectsInProgress() == 0; });
        manager.reset();
        DeliverEvents();
    }

    // Starts the service and points the typed server at it.
    void serve(const std::string& script, Transport transport = Transport::Https)
    {
        // The address is known only once the service is running, so the server setting is filled
        // in from it. Call this before Start; a test that wants another server overwrites m_Server
        // afterwards.
        service = StartService(script, transport);
        configuration->m_Server = service->Url();
    }
    bool waitForConnects(size_t count)
    {
        // Counts the sessions running now, not all those ever started. After a first round has
        // ended, waiting for 3 therefore means three new sessions. More than count also satisfies
        // it, so tests that need an exact number check the records as well.
        return WaitFor([&] { return launchers.RunningSessions().size() >= count; });
    }
    bool waitForLine(const std::string& line)
    {
        // The line must match in full. WaitFor has to turn the event loop here, since a line is
        // recorded only when the posted event is delivered.
        return WaitFor([&] {
            const Lines lines = application.Lines();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    }
    // The assignments the launchers were given, in the order they connected.
    std::vector<CxAssignment> launched()
    {
        std::vector<CxAssignment> out;
        // A record is made at Create and gets its connect value at Connect. One with an empty
        // value has not connected yet and carries no assignment to look at.
        for (const LaunchRecord& r : launchers.Records())
            if (!r.connect.empty())
                out.push_back(r.assignment);
        return out;
    }
    void endAllSessionsAndWait()
    {
        // RunningSessions returns a copy, so ending sessions does not disturb the loop.
        for (int id : launchers.RunningSessions())
            launchers.EndSession(id);
        // The order follows the way a session ends: first the launcher's Connect returns, then the
        // queue learns of it, then the manager's events reach the application. A failed ASSERT
        // leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(WaitFor([&] { return launchers.ConnectsInProgress() == 0; }));
        ASSERT_TRUE(WaitFor([&] { return !CxAssignmentQueue::Instance()->HasLiveAssignments(); }));
        DeliverEvents();
    }

    // Members are destroyed in reverse order, so the configuration, the queue and the application
    // outlive the launchers, the service and the manager that use them. Keep the manager last.
    TestConfiguration configuration;
    RegisteredQueue queue;
    RecordingApplication application;
    ScriptedHost host;
    RoleSelectionAnswer roles;
    Lines errorBoxes; // every error box shown, "TITLE: TEXT"
    // Declared after errorBoxes, which the lambda writes to, so the list exists for as long as
    // boxes can be answered.
    UiTest::WhenShown errorBoxAnswer{[this](QWidget* w) { return answerErrorBox(w, errorBoxes); }};
    RecordingLaunchers launchers;
    std::unique_ptr<TestPeer::TestAllocationService> service;
    std::unique_ptr<ConnectionManager> manager;
};

TEST_F(ConnectionFlowTest, a_connect_becomes_queued_assignments_run_by_connection_threads)
{
    serve("user alice@corp\n"
          "assignment alice@corp name=desk1 address=10.0.0.5 hostname=desk1.corp friendly=Desk1 size=1024,768 "
          "protocols=OstrelLumo:42966\n"
          "assignment alice@corp name=desk2 address=10.0.0.6 hostname=desk2.corp protocols=OstrelLumo:42966\n");
    // Set before Start, because the assignments are expected to carry these lines on to the
    // launcher.
    host.optionLines = {"Tralvic.Usb.IsEnabled=1", "Tralvic.IsSnapEnabled=0"};
    ASSERT_TRUE(manager->Start());
    // Checked straight after Start, without turning the event loop: the protocol is settled inside
    // Start, before the lookup has answered.
    EXPECT_EQ(3, configuration->m_SessionSettings.Protocol); // Automatic, the receiver is installed
    ASSERT_TRUE(waitForConnects(2));

    const std::vector<CxAssignment> sessions = launched();
    ASSERT_EQ(2u, sessions.size());
    // The two sessions connect on threads of their own, so either may be recorded first. The
    // assignments are told apart by name and not by position.
    const CxAssignment& desk1 = sessions[0].m_Name == "desk1" ? sessions[0] : sessions[1];
    const CxAssignment& desk2 = sessions[0].m_Name == "desk1" ? sessions[1] : sessions[0];
    EXPECT_EQ(3, desk1.m_Protocol);
    EXPECT_EQ("Desk1", desk1.m_FriendlyName);
    EXPECT_EQ(1024, desk1.m_Width); // the service's static size wins
    EXPECT_FALSE(desk1.m_AutoFullScreen);
    EXPECT_TRUE(desk2.m_AutoFullScreen); // the policy's full screen, with the window's spanning
    EXPECT_TRUE(desk2.m_AutoSpanning);
    EXPECT_EQ("alice@corp", desk2.m_User);
    EXPECT_EQ("CORP", desk2.m_Domain);
    EXPECT_EQ(host.optionLines, desk2.m_ReceiverOptionLines);
    // Compared as a set, because which desk gets 0 and which gets 1 is not part of the rule, only
    // that the numbers differ and start at 0.
    EXPECT_EQ((std::set<int>{0, 1}), (std::set<int>{desk1.m_LumoSessionId, desk2.m_LumoSessionId}));
    const std::vector<LaunchRecord> records = launchers.Records();
    EXPECT_NE(records[0].thread, records[1].thread); // one thread per running session
    EXPECT_EQ("lumo", records[0].connect);
    EXPECT_TRUE(records[0].useDomainInLogon);

    EXPECT_EQ("alice@corp", g_ConnectionUser);
    EXPECT_EQ("alice@corp", g_FirstConnectionUser);
    EXPECT_EQ(Lines({"status: Contacting " + service->Url()}), application.Lines("status: Contacting"));
    EXPECT_TRUE(application.Lines("error").empty());

    // When the last session has ended the queue is emptied, the numbering
    // starts again and the login form comes back.
    application.Clear();
    endAllSessionsAndWait();
    EXPECT_FALSE(application.Lines("visible: 1").empty());
    // The emptied queue answers for number 0 with an assignment whose session id is -1, its sign
    // for "not found".
    EXPECT_EQ(-1, queue->GetAssignment(0).m_SessionId);
    EXPECT_EQ(0, CxSessionIdSingleton::GetNextSessionId());
}

TEST_F(ConnectionFlowTest, chosen_roles_are_chained_then_queued_reconnects_follow)
{
    serve("user alice@corp\nrole alice@corp A\nrole alice@corp B\n"
          "assignment alice@corp role=A name=deskA address=10.0.0.1 hostname=deskA assignmentrole=A\n"
          "assignment alice@corp role=B name=deskB address=10.0.0.2 hostname=deskB assignmentrole=B\n");
    // The answer the role window will give. The first lookup carries no role; each chosen role
    // then gets a lookup of its own, in this order, which makes three requests in all.
    roles.choice = {"A", "B"};
    // Put in the list before Start, so it is waiting while the roles are looked up. It reaches the
    // application as a reconnect event and adds no request to the three the service sees.
    _g_AddPendingReconnect("bob", "Lab");
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(waitForConnects(2));
    ASSERT_TRUE(waitForLine("reconnect: bob Lab"));
    EXPECT_EQ(Lines({"RequestRedirectL3 alice@corp", "RequestRedirectByRoleL3 alice@corp [A]",
                     "RequestRedirectByRoleL3 alice@corp [B]"}),
              RequestLines(*service, false));
    const std::vector<CxAssignment> sessions = launched();
    // This local set hides the fixture's member of the same name for the rest of the test. A set
    // is used because the two sessions may connect in either order.
    std::set<std::string> roles;
    for (const CxAssignment& a : sessions)
        roles.insert(a.m_ConnectionRole);
    EXPECT_EQ((std::set<std::string>{"A", "B"}), roles);
    // The chain leaves the role of its last lookup behind as the current one.
    EXPECT_EQ("B", _g_GetConnectionRole().toStdString());
}

// One arrangement of a typed server and a fail-over server, with what must come of it. A server
// that does not answer is a port that refuses connections.
struct FailoverCase
{
    const char* name;
    bool primaryAnswers;
    bool failoverAnswers;
    int failover;
    size_t connects;
    // Message boxes that had to be answered with Ok, as opposed to errors, which are the messages
    // posted to the application as events.
    Lines errorBoxes;
    Lines errors;
};

// Lets GoogleTest print the case's name in a failure message; without it the bytes of the struct
// would be printed.
void PrintTo(const FailoverCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectionFailover : public ConnectionFlowTest, public ::testing::WithParamInterface<FailoverCase>
{
};

TEST_P(ConnectionFailover, moves_on_to_the_next_server_silently)
{
    const FailoverCase& c = GetParam();
    const char* const script = "user alice@corp\nassignment alice@corp name=d address=10.0.0.1 hostname=d\n";
    auto primary = StartService(script, Transport::Https);
    auto backup = StartService(script, Transport::Https);
    // Two separate ports, so that the typed server and the fail-over server remain different
    // servers when both are dead. The objects live until the test ends.
    GatewayTest::RefusingPort refused1, refused2;
    const std::string dead1 = "https://127.0.0.1:" + std::to_string(refused1.Port());
    const std::string dead2 = "https://127.0.0.1:" + std::to_string(refused2.Port());
    configuration->m_Server = c.primaryAnswers ? primary->Url() : dead1;
    // The first fail-over entry names the typed server again (without its
    // scheme) and is not asked twice.
    configuration->Gateways = {configuration->m_Server.substr(8), c.failoverAnswers ? backup->Url() : dead2};
    configuration->Failover = c.failover;
    ASSERT_TRUE(manager->Start());
    // A case with a session is done when the session runs; a case without one is done when the
    // login form is asked to show itself again.
    ASSERT_TRUE(WaitFor([&] {
        return c.connects > 0 ? launchers.RunningSessions().size() >= c.connects
                              : !application.Lines("visible: 1").empty();
    }));
    DeliverEvents();
    EXPECT_EQ(c.connects, launchers.ConnectCount());
    EXPECT_EQ(c.errorBoxes, errorBoxes);
    EXPECT_EQ(c.errors, application.Lines("error"));
    // The backup is asked exactly once, and only if fail-over is on, the typed server is dead and
    // the backup's address is in the list. When both fail, the list holds the second dead port
    // instead, so the running backup sees nothing.
    EXPECT_EQ(c.failover == 1 && !c.primaryAnswers && c.failoverAnswers ? 1u : 0u, backup->Requests().size());
}

// (Without fail-over, a server of scheme https that cannot be reached tells of
// the secure connection.)
INSTANTIATE_TEST_SUITE_P(
    Connection, ConnectionFailover,
    ::testing::Values(
        FailoverCase{"primary_answers", true, true, 1, 1, {}, {}},
        FailoverCase{"fail_over_to_the_second_server", false, true, 1, 1, {}, {}},
        FailoverCase{"both_fail_one_box_after_the_last", false, false, 1, 0,
                     {std::string("Morvik - Error: ") + UnableToContact}, {}},
        FailoverCase{"without_fail_over_the_message_comes_at_once", false, true, 0, 0, {},
                     {std::string("error: ") + NoSecureConnection}}),
    CaseName());

// The service knows only the oldest generation, so the client asks with L3, then L2, then L, each
// once and in that order. The oldest answer brings no resource name: the script's "desk" is lost,
// and the host name takes the place of name and friendly name.
TEST_F(ConnectionFlowTest, step_down_to_version_1_gives_one_assignment_named_after_its_host)
{
    serve("generations 1\nuser alice@corp\nassignment alice@corp name=desk address=10.0.0.9 hostname=desk.corp\n");
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(waitForConnects(1));
    EXPECT_EQ(Lines({"RequestRedirectL3 alice@corp", "RequestRedirectL2 alice@corp", "RequestRedirectL alice@corp"}),
              RequestLines(*service, false));
    const CxAssignment a = launched().at(0);
    EXPECT_EQ("desk.corp", a.m_Name);
    EXPECT_EQ("desk.corp", a.m_Hostname);
    EXPECT_EQ("desk.corp", a.m_FriendlyName);
    EXPECT_EQ("10.0.0.9", a.m_Address);
}

struct ProtocolChoiceCase
{
    const char* name;
    // The numbers as the cases use them: 0 lets the manager choose, 3 is the receiver, 1 and 2 are
    // RDP through rdesktop, and 4 is known to nobody. An automatic choice that falls back to
    // rdesktop is stored as 1.
    int protocol;
    bool lumo;
    bool rdp;
    bool firewallBlocks;
    bool started;
    int protocolAfter;
    Lines errors;
};

void PrintTo(const ProtocolChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectionProtocolChoice : public ConnectionFlowTest, public ::testing::WithParamInterface<ProtocolChoiceCase>
{
};

TEST_P(ConnectionProtocolChoice, checks_before_the_lookup)
{
    const ProtocolChoiceCase& c = GetParam();
    // No service is needed: only the checks made inside Start matter here, and where they pass,
    // the lookup that follows runs into the refused port.
    GatewayTest::RefusingPort refused;
    configuration->m_Server = "https://127.0.0.1:" + std::to_string(refused.Port());
    configuration->m_SessionSettings.Protocol = c.protocol;
    launchers.lumoAvailable = c.lumo;
    launchers.rdpAvailable = c.rdp;
    if (c.firewallBlocks) {
        // The case writes below /etc, so it may run only where the test has folders of its own
        // there. The check has to come before the write.
        REQUIRE_PRIVATE_FOLDERS(configuration.folders());
        // A start script whose rule drops outgoing TCP traffic to the https port, the port kind of
        // the configured server. The manager is expected to find it by reading the file; no
        // firewall rule is ever set.
        ClientTest::PrivateFolders::Write("/etc/rc.d/init.d/firewalls",
                                          "case \"$1\" in\nstart)\niptables --append OUTPUT --protocol tcp "
                                          "--destination-port https --jump DROP\n;;\nesac\n");
    }
    EXPECT_EQ(c.started, manager->Start());
    EXPECT_EQ(c.protocolAfter, configuration->m_SessionSettings.Protocol);
    DeliverEvents();
    Lines errors = application.Lines("error");
    if (c.started)
        errors.clear(); // the lookup itself fails on the refused port
    EXPECT_EQ(c.errors, errors);
    // Each client is looked for once, even when the protocol is already given and only one of them
    // matters. The firewall check comes first and ends Start, so in that case neither is looked
    // for.
    EXPECT_EQ(c.firewallBlocks ? 0 : 2, launchers.probes);
    if (!c.started && !c.firewallBlocks) {
        EXPECT_FALSE(application.Lines("visible: 1").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Connection, ConnectionProtocolChoice,
    ::testing::Values(
        ProtocolChoiceCase{"automatic_prefers_the_receiver", 0, true, true, false, true, 3, {}},
        ProtocolChoiceCase{"automatic_falls_back_to_rdesktop", 0, false, true, false, true, 1, {}},
        ProtocolChoiceCase{"automatic_without_clients", 0, false, false, false, false, 0,
                           {"error: Neither Ostrel Lumo nor rdesktop was found on your system"}},
        ProtocolChoiceCase{"rdp_without_rdesktop", 2, true, false, false, false, 2,
                           {"error: rdesktop was not found on your system"}},
        ProtocolChoiceCase{"receiver_protocol_without_the_receiver", 3, false, true, false, false, 3,
                           {"error: Ostrel Lumo was not found on your system"}},
        ProtocolChoiceCase{"unknown_protocol", 4, true, true, false, false, 4,
                           {"error: The protocol specified is not supported by this system"}},
        ProtocolChoiceCase{"a_blocking_firewall_is_all_that_is_reported", 0, true, true, true, false, 0,
                           {"error: The Ostrel Tarnix Server could not be reached because the firewall\nhas "
                            "blocked outbound HTTPS traffic"}}),
    CaseName());

TEST_F(ConnectionFlowTest, an_idle_thread_is_reused_and_a_new_one_starts_only_when_none_is_idle)
{
    serve("user alice@corp\n"
          "assignment alice@corp name=a address=10.0.0.1 hostname=a\n"
          "assignment alice@corp name=b address=10.0.0.2 hostname=b\n");
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(waitForConnects(2));
    endAllSessionsAndWait();

    // The same service with a third resource. The first round has ended completely by now, so two
    // connection threads stand idle.
    service->SetScript(TestPeer::AllocationScript::Parse("user alice@corp\n"
                                                         "assignment alice@corp name=a address=10.0.0.1 hostname=a\n"
                                                         "assignment alice@corp name=b address=10.0.0.2 hostname=b\n"
                                                         "assignment alice@corp name=c address=10.0.0.3 hostname=c\n"));
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(waitForConnects(3));
    const std::vector<LaunchRecord> records = launchers.Records();
    // The records of both rounds are kept: 0 and 1 belong to the first, 2 to 4 to the second.
    ASSERT_EQ(5u, records.size());
    const std::set<std::thread::id> first{records[0].thread, records[1].thread};
    const std::set<std::thread::id> second{records[2].thread, records[3].thread, records[4].thread};
    // Three sessions run at the same time, so they need three different threads. Were no thread
    // used again, the union below would hold 5 instead of 3.
    EXPECT_EQ(3u, second.size());
    std::set<std::thread::id> all = first;
    all.insert(second.begin(), second.end());
    EXPECT_EQ(3u, all.size()); // both earlier threads serve again, one more was started
}

// Its meta-object names the class with its namespace and answers a cast to the
// queue's observer.
TEST_F(ConnectionFlowTest, its_meta_object_names_the_manager_and_the_queue_observer)
{
    // The string includes the namespace, so moving or renaming the class changes what Qt reports
    // and what this test compares.
    EXPECT_STREQ("ostrel_dovra_morvik::ConnectionManager", manager->metaObject()->className());
    // The observer is a second base class and may lie at another address than the manager itself.
    // The cast moves the pointer to that part, and qt_metacast has to return the same address.
    EXPECT_EQ(static_cast<ostrel_dovra_clientlib::CxAssignmentQueueObserver*>(manager.get()),
              manager->qt_metacast("ostrel_dovra_clientlib::CxAssignmentQueueObserver"));
}

TEST_F(ConnectionFlowTest, every_step_writes_its_entry_line)
{
    // Created before Start, so that the lines written during Start are caught as well.
    GatewayTest::LogRecorder log;
    serve("user alice@corp\nassignment alice@corp name=d address=10.0.0.1 hostname=d\n");
    GatewayTest::RefusingPort refused;
    // The typed server refuses and the running one is the fail-over entry, so the steps that mark
    // a server as failed and pick the next one are really taken.
    configuration->Gateways = {service->Url()};
    configuration->m_Server = "https://127.0.0.1:" + std::to_string(refused.Port());
    configuration->Failover = 1;
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(waitForConnects(1));
    // Called directly so that its own entry line is in the log too.
    manager->PrintConnectionThreads();
    DeliverEvents();
    for (const char* step : {"ResetGatewayList", "IsGatewayListed", "IsSameServer", "GetNextGateway",
                             "MarkGatewayFailed", "customEvent", "processPendingConnectionRequests",
                             "PrintConnectionThreads", "OnAssignmentAdded", "OnAssignmentStateChanged"})
        EXPECT_TRUE(log.Has(std::string("ConnectionManager::") + step + "( )\n")) << step;
    // The dispatch writes its own lines only.
    for (const char* step : {"onConnectHandler", "ApplyUsbOption", "onDoConnectHandler", "AddConnectionThreads"})
        EXPECT_FALSE(log.Has(std::string("ConnectionManager::") + step + "( )\n")) << step;
}

// The service takes each lookup and holds it without answering; the window
// never waits for it: a cancel ends the request, a new Connect (which replaces
// the gateway) returns, and so does the end of the manager (as the reset after
// the last session deletes it), all while the service still holds the lookups.
TEST_F(ConnectionFlowTest, a_request_the_service_holds_never_holds_the_gui_thread)
{
    GatewayTest::LogRecorder log;
    serve("user alice@corp\nassignment alice@corp name=d address=10.0.0.1 hostname=d\n"
          "on RequestRedirectL3 hold\n");
    ASSERT_TRUE(manager->Start());
    // The cancel is to meet a request that the service already holds, so the test waits until it
    // has arrived. The service's list only grows: the second Connect is awaited below as request
    // number 2.
    ASSERT_TRUE(WaitFor([&] { return service->Requests().size() == 1; }));

    // Each watch covers one action on the GUI thread, and end() returning true would mean that the
    // action had been stuck behind the held request.
    GatewayTest::StuckWatch cancelWatch(*service);
    // Qt takes over the posted event and deletes it after delivery. The handler's log line below
    // is the proof that the event has been handled.
    QCoreApplication::postEvent(manager.get(), new CancelEvent());
    EXPECT_TRUE(WaitFor([&] { return log.Has("AssignmentManager::onCancelEventHandler( )\n"); }));
    EXPECT_FALSE(cancelWatch.end()) << "the cancel waited for the held request";

    GatewayTest::StuckWatch connectWatch(*service);
    ASSERT_TRUE(manager->Start());
    EXPECT_FALSE(connectWatch.end()) << "Connect again waited for the held request";
    ASSERT_TRUE(WaitFor([&] { return service->Requests().size() == 2; }));

    GatewayTest::StuckWatch endWatch(*service);
    // Done while the second lookup is still held. The fixture's destructor later resets the same
    // pointer again, which does nothing on an empty one.
    manager.reset();
    EXPECT_FALSE(endWatch.end()) << "the manager's end waited for the held request";
    EXPECT_TRUE(application.Lines("error").empty());
}

// A service that speaks plain http only: the default lookup carries no
// password and goes there, stepping down to the generation the service
// knows; with authentication first, the password goes to the https form of
// the address only, which such a service cannot take.
TEST_F(ConnectionFlowTest, a_plain_http_service_serves_the_default_lookup_and_never_gets_a_password)
{
    // The service knows generations 1 and 2, so L3 is turned down, L2 is answered and L is not
    // tried.
    serve("generations 1 2\nuser alice@corp password=pw\n"
          "assignment alice@corp name=d address=10.0.0.1 hostname=d\n",
          Transport::Http);
    // Stored before the first run as well, to show that having a password is not enough for the
    // default lookup to send it.
    CxPasswordHelper::GetInstance()->SetPassword("alice@corp", "pw");
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(waitForConnects(1));
    EXPECT_EQ(Lines({"RequestRedirectL3 alice@corp", "RequestRedirectL2 alice@corp"}),
              RequestLines(*service, false));
    EXPECT_TRUE(application.Lines("error").empty());
    endAllSessionsAndWait();

    // Requests of the first run stay in the service's list, so the second run is judged by whether
    // the count grows.
    const size_t before = service->Requests().size();
    configuration->AuthenticateBeforeAllocation = true;
    application.Clear();
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(WaitFor([&] { return !application.Lines("visible").empty(); }));
    DeliverEvents();
    // A TLS handshake with a port that speaks plain http fails, and this is reported as a missing
    // secure connection, not as a server that cannot be reached.
    EXPECT_EQ(Lines{std::string("error: ") + NoSecureConnection}, application.Lines("error"));
    EXPECT_EQ(before, service->Requests().size()) << "nothing reached the service over plain http";
    // Goes over the requests of both runs; the RequestLines call above leaves passwords out and
    // would not show one.
    for (const TestPeer::AllocationRequest& r : service->Requests())
        EXPECT_NE("pw", r.password.value_or("")) << r.operation;
}

// A CA file that cannot be read is the client's fault: the message names the
// file, not the server.
TEST_F(ConnectionFlowTest, an_unreadable_ca_file_is_named_in_the_message)
{
    serve("user alice@corp\nassignment alice@corp name=d address=10.0.0.1 hostname=d\n");
    configuration->CertificateAuthorityFile = "/nonexistent/ca.pem";
    configuration->Failover = 1; // not a server's failure: no other server is tried
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(WaitFor([&] { return !application.Lines("visible").empty(); }));
    DeliverEvents();
    EXPECT_EQ(Lines{"error: The certificate authority file /nonexistent/ca.pem cannot be read, so "
                    "no secure "
                    "connection (SSL) can be made.\n\nPlease contact your administrator."},
              application.Lines("error"));
    EXPECT_TRUE(errorBoxes.empty());
    // Not one connection was opened: the file's failure ends the attempt before the server is
    // contacted.
    EXPECT_EQ(0, service->Connections());
}

TEST_F(ConnectionFlowTest, a_cancel_during_the_request_leaves_nothing_behind)
{
    GatewayTest::LogRecorder log;
    // The delay applies to every operation and keeps the answer back long enough for the cancel to
    // arrive first.
    serve("user alice@corp\nassignment alice@corp name=d address=10.0.0.1 hostname=d\non * delay 800\n");
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(WaitFor([&] { return !service->Requests().empty(); }));
    // The temporary CxObject made for the call counts itself, hence the -1. If 7 other objects
    // exist now, 6 must remain at the end, because the worker's description goes with the worker.
    const int objects = CxObject().GetObjectCount() - 1; // with the worker's machine description
    // The main application forwards the status dialog's cancel.
    QCoreApplication::postEvent(manager.get(), new CancelEvent());
    ASSERT_TRUE(WaitFor([&] { return log.Has("AssignmentManager::onCancelEventHandler( )\n"); }));
    manager.reset(); // the cancelled worker has ended, or ends at once
    DeliverEvents();
    // Records are made at Create, so an empty list shows that no launcher was even made, which
    // says more than a count of Connect calls would.
    EXPECT_EQ(0u, launchers.Records().size());
    EXPECT_FALSE(queue->HasLiveAssignments());
    EXPECT_TRUE(application.Lines("error").empty());
    EXPECT_EQ(objects - 1, CxObject().GetObjectCount() - 1); // the worker is gone
}

struct EndCase
{
    const char* name;
    int autodial;
    bool resetAfterSession;
    // Only zero or not zero is compared, since the end check may run several times; resets is
    // compared exactly.
    int reloads;
    int resets;
    // Start turns the automatic choice into 3, and it stays 3 unless the configuration is read
    // again. ScriptedHost merely counts the reload, so the 0 expected in that case is not its
    // work.
    int protocolAfter;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectionEnd : public ConnectionFlowTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(ConnectionEnd, the_end_of_the_last_session)
{
    const EndCase& c = GetParam();
    serve("user alice@corp\nassignment alice@corp name=d address=10.0.0.1 hostname=d\n");
    configuration->Autodial = c.autodial;
    configuration->ResetAfterSession = c.resetAfterSession;
    host.onReset = [&] { manager.reset(); }; // the application deletes the manager on the spot
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(waitForConnects(1));
    // Drops the lines from the start of the connection, so that a visible line found later can
    // only come from the end of the session.
    application.Clear();
    // Works even if the manager is deleted on the way, because the helper asks only the launchers
    // and the queue.
    endAllSessionsAndWait();
    // (Emptying the queue announces each removal, and each announcement
    // runs the end check once more.)
    EXPECT_EQ(c.reloads > 0, host.reloads > 0);
    EXPECT_EQ(c.resets, host.resets);
    // A reset and a returning login form exclude each other: after the reset the manager is gone
    // and no visible event is posted.
    EXPECT_EQ(c.resets == 0, manager != nullptr);
    EXPECT_EQ(c.protocolAfter, configuration->m_SessionSettings.Protocol);
    EXPECT_EQ(c.resets == 0, !application.Lines("visible: 1").empty());
}

// The process's threads that run a Qt thread object of a class without a
// meta-object of its own (a connection thread, a lookup's worker): Qt names
// them "QThread".
int PlainQtThreads()
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    // -1 tells a folder that cannot be read from a count of zero; the caller checks for it before
    // comparing.
    if (tasks == nullptr)
        return -1;
    while (const dirent* task = readdir(tasks)) {
        // Skips the entries "." and ".."; the others are named after thread ids.
        if (task->d_name[0] == '.')
            continue;
        // A thread may end between the listing and this read. Then the file cannot be opened or
        // read, and the thread is rightly not counted.
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "QThread")
            ++count;
    }
    closedir(tasks);
    return count;
}

// With Autodial the reset after the last session deletes the manager after
// every run: the manager's connection threads and its lookup's workers go
// with it, none is left waiting for good.
TEST_F(ConnectionFlowTest, the_reset_after_an_autodial_run_leaves_no_thread_of_the_manager_behind)
{
    // Taken with the manager already built but before Start, so that it holds whatever plain Qt
    // threads exist without a connection. The end of the test must come back to this same number.
    const int before = PlainQtThreads();
    ASSERT_GE(before, 0);
    serve("user alice@corp\nassignment alice@corp name=d address=10.0.0.1 hostname=d\n");
    configuration->Autodial = 1;
    configuration->ResetAfterSession = true;
    host.onReset = [&] { manager.reset(); }; // the application deletes the manager on the spot
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(waitForConnects(1));
    // Only "more than before" is certain, because a lookup's worker may still be finishing beside
    // the connection thread.
    EXPECT_GT(PlainQtThreads(), before) << "the session's connection thread is counted";
    endAllSessionsAndWait();
    ASSERT_EQ(1, host.resets);
    ASSERT_EQ(nullptr, manager);
    // Waits instead of comparing once, since a thread that has finished its work can stay listed
    // in /proc for a moment longer.
    EXPECT_TRUE(WaitFor([&] { return PlainQtThreads() == before; }))
        << PlainQtThreads() - before << " thread(s) left behind";
}

INSTANTIATE_TEST_SUITE_P(Connection, ConnectionEnd,
                         ::testing::Values(EndCase{"login_form_returns", 0, false, 0, 0, 3},
                                           EndCase{"configuration_is_read_again", 0, true, 1, 0, 0},
                                           EndCase{"autodial_resets_the_application", 1, true, 0, 1, 3}),
                         CaseName());

struct FailureCase
{
    const char* name;
    const char* reply; // an "on" line, or "" for an untrusted certificate
    Lines lines;       // error and visible lines, "URL" standing for the server
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectionFailure : public ConnectionFlowTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(ConnectionFailure, lookup_failures_become_one_message)
{
    const FailureCase& c = GetParam();
    serve(std::string("user alice@corp\n") + c.reply);
    // Without the CA file setting the service's certificate is not trusted. The connection then
    // fails in the TLS layer, before any reply from the script could matter.
    if (!*c.reply)
        configuration->CertificateAuthorityFile.clear();
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(WaitFor([&] { return !application.Lines("visible").empty(); }));
    DeliverEvents();
    Lines lines;
    for (const std::string& line : application.Lines()) {
        // Keeps only lines that begin with "error" or "visible", in their order of arrival, so the
        // message has to come before the login form. Status lines are left out.
        if (line.compare(0, 5, "error") != 0 && line.compare(0, 7, "visible") != 0)
            continue;
        const size_t url = line.find(service->Url());
        lines.push_back(url == std::string::npos ? line
                                                 : line.substr(0, url) + "URL" + line.substr(url + service->Url().size()));
    }
    EXPECT_EQ(c.lines, lines);
    EXPECT_TRUE(errorBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Connection, ConnectionFailure,
    ::testing::Values(
        FailureCase{"service_fault_text_with_the_server", "on * fault Server \"No database\"\n",
                    {"error: URL: No database", "visible: 1"}},
        FailureCase{"connection_lost", "on * close\n", {std::string("error: ") + UnableToContact, "visible: 1"}},
        FailureCase{"untrusted_certificate", "",
                    {std::string("error: ") + NoSecureConnection, "visible: 1"}}),
    CaseName());

TEST_F(ConnectionFlowTest, connected_resources_are_skipped_and_an_ended_one_is_replaced)
{
    const char* const script = "user alice@corp\n"
                               "assignment alice@corp name=a address=10.0.0.1 hostname=a\n"
                               "assignment alice@corp name=b address=10.0.0.2 hostname=b\n";
    serve(script);
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(waitForConnects(2));
    std::vector<CxAssignment> first = launched();
    const CxAssignment a = first[0].m_Name == "a" ? first[0] : first[1];
    // Stored in the queue's entry under the session id, as if the user had moved the window: left
    // 10, top 20, width 640, height 480. The replacement is expected to take these values over.
    queue->SetAssignmentWindowGeometry(a.m_SessionId, 10, 20, 640, 480);
    // Only this one session ends. The other keeps running, so the end of the last session, which
    // empties the queue, is not reached and the entry remains to be replaced.
    launchers.EndSession(a.m_SessionId);
    ASSERT_TRUE(WaitFor([&] { return queue->IsAssignmentDisconnected(a.m_SessionId); }));

    ASSERT_TRUE(manager->Start());
    // Three Connect calls altogether, two from the first round and one new, with two sessions
    // running: the connected resource was passed over.
    ASSERT_TRUE(WaitFor([&] { return launchers.ConnectCount() == 3 && launchers.RunningSessions().size() == 2; }));
    const CxAssignment again = launched().back();
    EXPECT_EQ("a", again.m_Name);
    EXPECT_EQ(a.m_SessionId, again.m_SessionId); // the replaced entry's number and window
    EXPECT_EQ(640, again.m_Width);
    EXPECT_EQ(20, again.m_OffsetY);

    // Everything is connected now: nothing more can be added.
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(waitForLine("error: No additional connections could be made for your credentials"));
    // Still 3, so the last Start looked up the resources but launched nothing.
    EXPECT_EQ(3u, launchers.ConnectCount());
}

TEST_F(ConnectionFlowTest, usb_geometry_and_rdp_fall_back_per_assignment)
{
    serve("user alice@corp\n"
          "assignment alice@corp name=off address=10.0.0.1 hostname=off dynamic=Tralvic.Usb.IsEnabled=Off "
          "protocols=OstrelLumo:42966\n"
          "policy <Policy O=\"0\"><Display FS=\"0\" X=\"0\" Y=\"0\" Depth=\"16\" Stretch=\"1\" O=\"1\"/></Policy>\n"
          "assignment alice@corp name=odd address=10.0.0.2 hostname=odd dynamic=Tralvic.Usb.IsEnabled=Maybe "
          "protocols=MsRdp:3389\n"
          "assignment alice@corp name=none address=10.0.0.3 hostname=none protocols=OstrelLumo:42966\n");
    // The user's own choice is USB on, so an assignment without USB can only owe that to the
    // service's answer.
    host.optionLines = {"Tralvic.Usb.IsEnabled=1"};
    configuration->m_SessionSettings.Protocol = 3;
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(waitForConnects(3));
    // Keyed by name because the sessions connect in no fixed order. Reading a missing name would
    // silently create an empty record, so all three connects are awaited first.
    std::map<std::string, LaunchRecord> byName;
    for (const LaunchRecord& r : launchers.Records())
        byName[r.assignment.m_Name] = r;
    // The dynamic policy decides USB; an unknown value leaves it to the user;
    // no entry means none.
    EXPECT_FALSE(byName["off"].assignment.m_IsUsbActive);
    // "Maybe" is neither on nor off, so the user's 1 counts. "Off" in the first assignment
    // overrules the same 1.
    EXPECT_TRUE(byName["odd"].assignment.m_IsUsbActive);
    EXPECT_FALSE(byName["none"].assignment.m_IsUsbActive);
    // Neither full screen nor a size in the policy: the window's size.
    EXPECT_EQ(1280, byName["off"].assignment.m_Width);
    EXPECT_EQ(1024, byName["off"].assignment.m_Height);
    EXPECT_TRUE(byName["off"].assignment.m_AutoSpanning);
    // The receiver protocol falls back to RDP for a resource that offers only
    // RDP, and stays so for the following ones.
    EXPECT_EQ("lumo", byName["off"].connect);
    EXPECT_EQ("rdp", byName["odd"].connect);
    // This resource offers the receiver protocol, yet it comes after the one that switched the
    // configuration to RDP. The order of the assignments in the script is therefore part of the
    // test.
    EXPECT_EQ("rdp", byName["none"].connect);
    EXPECT_EQ(1, configuration->m_SessionSettings.Protocol);
}

struct UserNameCase
{
    const char* name;
    const char* user;
    const char* domain;
    // The user name expected in the request. A plain name gets the domain and a backslash in
    // front, and with an empty domain the backslash stays; a name that already holds a domain or
    // an @ is sent unchanged.
    const char* uid;
};

void PrintTo(const UserNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectionUserName : public ConnectionFlowTest, public ::testing::WithParamInterface<UserNameCase>
{
};

TEST_P(ConnectionUserName, the_lookup_user_name)
{
    const UserNameCase& c = GetParam();
    // Every request is answered with a fault, as only the name it carries is of interest and no
    // session is needed.
    serve("on * fault Server Nobody\n");
    configuration->DefaultUsername = c.user;
    configuration->DefaultDomain = c.domain;
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(WaitFor([&] { return !service->Requests().empty(); }));
    EXPECT_EQ(c.uid, service->Requests()[0].user);
}

INSTANTIATE_TEST_SUITE_P(
    Connection, ConnectionUserName,
    ::testing::Values(UserNameCase{"plain_name_without_domain", "alice", "", "\\alice"},
                      UserNameCase{"plain_name_with_domain", "alice", "CORP", "CORP\\alice"},
                      UserNameCase{"principal_name_as_typed", "alice@corp", "CORP", "alice@corp"},
                      UserNameCase{"domain_name_as_typed", "LAB\\alice", "CORP", "LAB\\alice"}),
    CaseName());

TEST_F(ConnectionFlowTest, authentication_first_goes_to_the_https_form_with_the_stored_password)
{
    serve("user alice@corp password=pw\nassignment alice@corp name=d address=10.0.0.1 hostname=d\n");
    configuration->m_Server = "http://" + service->Url().substr(8);
    configuration->AuthenticateBeforeAllocation = true;
    CxPasswordHelper::GetInstance()->SetPassword("alice@corp", "pw");
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(waitForConnects(1));
    // The status line already shows the https address, not the one that was typed.
    EXPECT_EQ(Lines({"status: Contacting " + service->Url()}), application.Lines("status: Contacting"));
    // The substitute text makes a request without a password look different from one with an empty
    // password.
    EXPECT_EQ("pw", service->Requests().at(0).password.value_or("<none>"));
}

TEST(ConnectionManagerText, same_server_ignores_the_scheme_only)
{
    EXPECT_TRUE(ConnectionManager::IsSameServer("https://srv", "srv"));
    EXPECT_TRUE(ConnectionManager::IsSameServer("http://srv:8080", "https://srv:8080"));
    // The comparison is exact apart from the scheme: letter case counts, and so does a trailing
    // slash in the next check.
    EXPECT_FALSE(ConnectionManager::IsSameServer("SRV", "srv"));
    EXPECT_FALSE(ConnectionManager::IsSameServer("srv/", "srv"));
}

TEST(ConnectionManagerText, option_value_of_the_first_matching_key)
{
    const Lines lines{"Tralvic.Other=1", "Tralvic.Usb.IsEnabled=Off", "Usb.IsEnabled=On"};
    // The key is found inside the longer "Tralvic.Usb.IsEnabled", and as the first match it wins
    // over the exact key that follows. Off is turned into "0", as On is into "1".
    EXPECT_EQ("0", LookupOptionValue(lines, "Usb.IsEnabled", "1"));
    EXPECT_EQ("1", LookupOptionValue({"Usb.IsEnabled=On"}, "Usb.IsEnabled", "0"));
    EXPECT_EQ("1", LookupOptionValue({"Usb.IsEnabled=1"}, "Usb.IsEnabled", "0"));
    // A key that is present but has no usable value, either an unknown word or no "=" at all,
    // gives the caller's default.
    EXPECT_EQ("x", LookupOptionValue({"Usb.IsEnabled=yes"}, "Usb.IsEnabled", "x"));
    EXPECT_EQ("x", LookupOptionValue({"Usb.IsEnabled"}, "Usb.IsEnabled", "x"));
    // A key that is not found gives an empty string and not the default; letter case counts. The
    // two outcomes differ for USB: an unknown value leaves the choice to the user, while a missing
    // entry means no USB.
    EXPECT_EQ("", LookupOptionValue({"usb.isenabled=1"}, "Usb.IsEnabled", "x"));
    EXPECT_EQ("", LookupOptionValue({}, "Usb.IsEnabled", "x"));
}

} // namespace
