// The assignment lookup and its request worker against the test allocation
// service: the request forms of the three versions, the step-down, the role
// choice with chained roles, the forced role, the password that goes with a
// version-3 request, the forwarding of failures, a cancel during a request,
// and a worker that a cancel does not reach: let go by its lookup and waited
// for at the client's end.

#include "AssignmentTestSupport.h"
#include "RoleSelectionAnswer.h"

#include "AssignmentEvents.h"
#include "AssignmentManager.h"
#include "AssignmentManagerThread.h"
#include "ClientEvents.h"
#include "ConnectionGlobals.h"
#include "CxObject.h"
#include "CxPasswordHelper.h"
#include "DebugLog.h"
#include "GatewayAccess.h"
#include "GatewayTestSupport.h"
#include "GlobalServices.h"
#include "StringUtils.h"
#include "SysLogSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxErrorDocument;
using ostrel_dovra_clientlib::CxObject;
using ostrel_dovra_clientlib::CxPasswordHelper;
using ostrel_dovra_clientlib::CxRedirectResult;
using ostrel_dovra_clientlib::CxRedirectResultV2;
using ostrel_dovra_clientlib::CxRedirectResultV3;
using ostrel_dovra_clientlib::CxRoleEntry;
using ostrel_dovra_clientlib::CxSoapTimeouts;

namespace {

using namespace AssignmentTest;
using GatewayTest::StartService;
using GatewayTest::Transport;
using Lines = std::vector<std::string>;

// The lookup's owner: records what reaches it, one line per event.
class Owner final : public QObject
{
public:
    Lines lines;

protected:
    void customEvent(QEvent* event) override
    {
        const int type = static_cast<int>(event->type());
        if (type == AssignmentFoundEvent::EventType()) {
            const auto* found = static_cast<AssignmentFoundEvent*>(event);
            std::string names;
            if (found->m_Version == 3)
                for (const CxAssignment& a : found->m_Result3.Assignments)
                    names += " " + a.m_Name;
            else
                names = " " + (found->m_Version == 1 ? found->m_Result.RedirectName : found->m_Result2.RedirectName);
            lines.push_back("found V" + std::to_string(found->m_Version) + names);
        } else if (type == AssignmentDoneEvent::EventType()) {
            const auto* done = static_cast<AssignmentDoneEvent*>(event);
            std::string roles;
            for (const CxRoleEntry& r : done->m_Roles)
                roles += "[" + r.Name + "]";
            lines.push_back("failure " + std::to_string(done->m_Kind) + " " + done->m_Text.toStdString() + " | "
                            + done->m_Detail.toStdString() + " " + roles);
        } else if (type == AssignmentCanceledEvent::EventType()) {
            lines.push_back("canceled");
        }
    }
};

class LookupTest : public ::testing::Test
{
protected:
    LookupTest()
    {
        _g_SetForcedRole(QString());
        _g_SetConnectionRole(QString());
        std::string user, role;
        while (_g_IsPendingConnect())
            _g_GetPendingConnect(user, role);
        CxPasswordHelper::GetInstance()->Reset();
    }
    ~LookupTest() override
    {
        manager.reset();
        _g_SetForcedRole(QString());
    }

    void start(const std::string& script, Transport transport = Transport::Https)
    {
        service = StartService(script, transport);
        GatewayAccess::Replace(service->Url(), "3.2.0", 1033, true, CxSoapTimeouts(),
                               GatewayTest::Certificate().CertificatePem());
        manager.reset(new AssignmentManager(&owner, nullptr, "Morvik", configuration.get()));
    }
    bool waitForOwner(size_t count = 1)
    {
        return WaitFor([&] { return owner.lines.size() >= count; });
    }
    // Hands the lookup an answer as if its worker had sent it.
    void answer(int kind, const QString& text, const QString& detail = QString())
    {
        QCoreApplication::postEvent(manager.get(), new AssignmentDoneEvent(kind, {}, text, detail, CxRedirectResult(),
                                                                           CxRedirectResultV2(),
                                                                           CxRedirectResultV3()));
    }

    TestConfiguration configuration;
    RegisteredQueue queue;
    RecordingApplication application;
    RoleSelectionAnswer roles;
    Owner owner;
    std::unique_ptr<TestPeer::TestAllocationService> service;
    std::unique_ptr<AssignmentManager> manager;
};

TEST_F(LookupTest, steps_down_from_version_3_to_2_to_1_and_ends_below_1)
{
    start("generations 1\nuser alice\nassignment alice name=desk1 address=10.0.0.5\n");
    manager->Find("alice");
    ASSERT_TRUE(waitForOwner());
    EXPECT_EQ(Lines({"RequestRedirectL3 alice pw=", "RequestRedirectL2 alice", "RequestRedirectL alice"}),
              RequestLines(*service, true));
    EXPECT_EQ(Lines({"found V1 desk1"}), owner.lines);

    // A step-down tag at version 1 leaves no version to try.
    answer(CxErrorDocument, "*STEPDOWN*");
    ASSERT_TRUE(waitForOwner(2));
    EXPECT_EQ("failure 2 No assignment could be found for supplied user | Supplied user: alice ", owner.lines[1]);
    EXPECT_EQ(3u, service->Requests().size());
}

TEST_F(LookupTest, chosen_roles_are_looked_up_first_at_once_and_the_others_queued)
{
    start("user alice\nrole alice A description=First\nrole alice B public=0\nrole alice C\n"
          "assignment alice role=A name=deskA address=10.0.0.1\n");
    roles.choice = {"A", "B", "C"};
    manager->Find("alice");
    ASSERT_TRUE(waitForOwner());
    EXPECT_EQ(Lines({"found V3 deskA"}), owner.lines);
    EXPECT_EQ(Lines({"RequestRedirectL3 alice pw=", "RequestRedirectByRoleL3 alice [A]"}), RequestLines(*service, true));
    EXPECT_EQ((std::vector<Lines>{{"A", "First", "Yes"}, {"B", "", "No"}, {"C", "", "Yes"}}), roles.offered);
    EXPECT_EQ("A", _g_GetConnectionRole().toStdString());
    Lines pending;
    std::string user, role;
    while (_g_IsPendingConnect()) {
        _g_GetPendingConnect(user, role);
        pending.push_back(user + "::" + role);
    }
    EXPECT_EQ(Lines({"alice::B", "alice::C"}), pending);
}

TEST_F(LookupTest, a_role_choice_without_a_role_cancels_and_later_failures_say_so)
{
    start("user alice\nrole alice A\non RequestRedirectByRoleL3 fault Server Busy\n");
    manager->Find("alice");
    ASSERT_TRUE(waitForOwner());
    EXPECT_EQ(Lines({"canceled"}), owner.lines);
    answer(CxErrorDocument, "*CONN*");
    ASSERT_TRUE(waitForOwner(2));
    EXPECT_EQ("failure 2 CANCELLED |  ", owner.lines[1]);

    // The next lookup forgets the cancel.
    manager->FindNextPending("alice", "A");
    ASSERT_TRUE(waitForOwner(3));
    EXPECT_EQ("failure 2 Busy |  [A]", owner.lines[2]);
}

struct RoleFormCase
{
    const char* name;
    const char* generations;
    const char* chosenRole;
    const char* forcedRole;
    bool authenticateBeforeAllocation;
    std::string expectedRequest; // the last one
};

void PrintTo(const RoleFormCase& c, std::ostream* os)
{
    *os << c.name;
}

class LookupRequestForm : public LookupTest, public ::testing::WithParamInterface<RoleFormCase>
{
};

TEST_P(LookupRequestForm, role_and_password_of_the_request)
{
    const RoleFormCase& c = GetParam();
    start(std::string(c.generations) + "user alice\nassignment alice name=d address=10.0.0.1\n"
          "assignment alice role=A name=d address=10.0.0.1\nassignment alice role=R name=d address=10.0.0.1\n");
    configuration->AuthenticateBeforeAllocation = c.authenticateBeforeAllocation;
    CxPasswordHelper::GetInstance()->SetPassword("alice", "Sw0rdfish");
    _g_SetForcedRole(c.forcedRole);
    if (*c.chosenRole)
        manager->FindNextPending("alice", c.chosenRole);
    else
        manager->Find("alice");
    ASSERT_TRUE(waitForOwner());
    EXPECT_EQ(c.expectedRequest, RequestLines(*service, true).back());
}

INSTANTIATE_TEST_SUITE_P(
    Lookup, LookupRequestForm,
    ::testing::Values(
        RoleFormCase{"no_role_carries_the_stored_password", "", "", "", true, "RequestRedirectL3 alice pw=Sw0rdfish"},
        RoleFormCase{"without_authentication_first_the_password_stays_empty", "", "", "", false,
                     "RequestRedirectL3 alice pw="},
        RoleFormCase{"a_forced_role_makes_a_role_request_without_password", "", "", "R", true,
                     "RequestRedirectByRoleL3 alice [R]"},
        RoleFormCase{"a_forced_role_replaces_the_chosen_one", "", "A", "R", true, "RequestRedirectByRoleL3 alice [R]"},
        RoleFormCase{"version_2_ignores_the_forced_role", "generations 1 2\n", "", "R", true,
                     "RequestRedirectL2 alice"},
        RoleFormCase{"version_2_sends_the_chosen_role", "generations 1 2\n", "A", "", true,
                     "RequestRedirectByRoleL2 alice [A]"},
        // A role outside ASCII goes out as UTF-8 in every request form.
        RoleFormCase{"a_chosen_role_outside_ascii", "", "H\xc3\xa4ndler", "", true,
                     "RequestRedirectByRoleL3 alice [H\xc3\xa4ndler]"},
        RoleFormCase{"a_forced_role_outside_ascii", "", "", "H\xc3\xa4ndler", true,
                     "RequestRedirectByRoleL3 alice [H\xc3\xa4ndler]"},
        RoleFormCase{"version_2_a_role_outside_ascii", "generations 1 2\n", "H\xc3\xa4ndler", "", true,
                     "RequestRedirectByRoleL2 alice [H\xc3\xa4ndler]"},
        RoleFormCase{"version_1_a_role_outside_ascii", "generations 1\n", "H\xc3\xa4ndler", "", true,
                     "RequestRedirectByRoleL alice [H\xc3\xa4ndler]"}),
    CaseName());

TEST_F(LookupTest, user_names_go_out_as_utf8)
{
    start("user j\xc3\xb6rg\nassignment j\xc3\xb6rg name=d address=10.0.0.1\n");
    manager->Find(QString::fromUtf8("j\xc3\xb6rg"));
    ASSERT_TRUE(waitForOwner());
    EXPECT_EQ(Lines({"found V3 d"}), owner.lines);
}

TEST_F(LookupTest, failures_are_forwarded_with_the_role_they_were_asked_for)
{
    start("user alice\nassignment alice role=A name=d address=10.0.0.1\n"
          "on RequestRedirectByRoleL3 fault Server \"No database\"\n");
    manager->FindNextPending("alice", "A");
    ASSERT_TRUE(waitForOwner());
    EXPECT_EQ("failure 2 No database |  [A]", owner.lines[0]);

    // A failure that carries a detail text is forwarded with it; an answer of
    // an unknown kind comes back as a failure with the same texts.
    answer(CxErrorDocument, "Refused", "for a reason");
    answer(7, "Odd");
    ASSERT_TRUE(waitForOwner(3));
    EXPECT_EQ("failure 2 Refused | for a reason ", owner.lines[1]);
    EXPECT_EQ("failure 2 Odd |  ", owner.lines[2]);
}

TEST_F(LookupTest, a_cancel_during_a_request_leaves_nothing_behind)
{
    start("user alice password=pw\nassignment alice name=d address=10.0.0.1\non * delay 800\n");
    const int objectsBefore = CxObject().GetObjectCount() - 1;
    configuration->AuthenticateBeforeAllocation = true;
    CxPasswordHelper::GetInstance()->SetPassword("alice", "pw");
    manager->Find("alice");
    ASSERT_TRUE(WaitFor([&] { return !service->Requests().empty(); }));
    QCoreApplication::postEvent(manager.get(), new CancelEvent());
    DeliverEvents();
    manager.reset(); // waits for the worker, which drops its answer
    DeliverEvents();
    EXPECT_EQ(Lines(), owner.lines);
    EXPECT_FALSE(_g_IsPendingConnect());
    EXPECT_FALSE(CxAssignmentQueue::Instance()->HasPendingAssignments());
    // The worker and its machine description are gone.
    EXPECT_EQ(objectsBefore, CxObject().GetObjectCount() - 1);
    EXPECT_EQ(Lines({"RequestRedirectL3 alice pw=pw"}), RequestLines(*service, true));
}

TEST_F(LookupTest, an_answer_posted_before_the_cancel_is_still_handled)
{
    start("user alice\nassignment alice name=d address=10.0.0.1\n");
    manager->Find("alice");
    ASSERT_TRUE(WaitFor([&] { return !service->Requests().empty(); }));
    // The worker hides the status line just before it posts its answer (both
    // under the lock a cancel takes): deliver only the application's events
    // until that, so the answer is posted but not yet handled.
    QElapsedTimer timer;
    timer.start();
    while (application.Lines("status hidden").empty() && timer.elapsed() < 30000) {
        QCoreApplication::sendPostedEvents(&application, 0);
        QThread::msleep(2);
    }
    ASSERT_FALSE(application.Lines("status hidden").empty());
    QCoreApplication::postEvent(manager.get(), new CancelEvent());
    ASSERT_TRUE(waitForOwner());
    EXPECT_EQ(Lines({"found V3 d"}), owner.lines);
}

// A step of a worker that no cancel reaches: its first system-log line,
// held on its way out until the test lets it go (the lines of the test's own
// thread pass).
class WorkerStep
{
public:
    WorkerStep()
    {
        s_main = std::this_thread::get_id();
        s_held = false;
        s_open = false;
        SetSysLogSink(&hold);
        SetDebugValue(DebugToSysLog);
    }
    ~WorkerStep()
    {
        Open();
        SetDebugValue(0);
    }
    static bool Held() { return s_held; }
    static void Open()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_open = true;
        s_changed.notify_all();
    }
    // Lets the step go after limit, so that a call that waits for it ends;
    // true when that happened.
    static bool OpenAfter(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(s_mutex);
        if (!s_changed.wait_for(lock, limit, [] { return s_open; })) {
            s_open = true;
            s_changed.notify_all();
            return true;
        }
        return false;
    }

private:
    static void hold(const char*)
    {
        if (std::this_thread::get_id() == s_main)
            return;
        std::unique_lock<std::mutex> lock(s_mutex);
        s_held = true;
        s_changed.notify_all();
        s_changed.wait(lock, [] { return s_open; });
    }

    GatewayTest::LogRecorder m_restores; // the tests' sink when this goes
    static std::thread::id s_main;
    static std::atomic<bool> s_held;
    static bool s_open;
    static std::mutex s_mutex;
    static std::condition_variable s_changed;
};

std::thread::id WorkerStep::s_main;
std::atomic<bool> WorkerStep::s_held{false};
bool WorkerStep::s_open = false;
std::mutex WorkerStep::s_mutex;
std::condition_variable WorkerStep::s_changed;

// The lookup goes while its worker is in a step that the cancel does not
// reach: it waits only a while and lets the worker go, which drops its
// answer and deletes itself once it ends; the client's end waits for it.
TEST_F(LookupTest, a_worker_the_cancel_does_not_reach_is_let_go_and_waited_for_at_the_end)
{
    start("user alice\nassignment alice name=d address=10.0.0.1\n");
    const int objectsBefore = CxObject().GetObjectCount() - 1;
    WorkerStep step;
    manager->Find("alice");
    ASSERT_TRUE(WaitFor([] { return WorkerStep::Held(); }));
    SetDebugValue(0); // the held worker keeps the process mutex: this thread logs nothing more

    std::atomic<bool> letGoByTheWatch{false};
    std::thread watch([&] { letGoByTheWatch = WorkerStep::OpenAfter(std::chrono::seconds(60)); });
    manager.reset();
    const bool returnedWhileHeld = !letGoByTheWatch;
    EXPECT_TRUE(returnedWhileHeld) << "the lookup waited for its worker without end";
    if (returnedWhileHeld) {
        EXPECT_FALSE(AssignmentManagerThread::EndAll(std::chrono::milliseconds(0)))
            << "the end does not know the worker that was let go";
    }
    WorkerStep::Open();
    watch.join();
    EXPECT_TRUE(AssignmentManagerThread::EndAll(AssignmentManagerThread::kEndLimit));
    EXPECT_TRUE(WaitFor([&] { return CxObject().GetObjectCount() - 1 == objectsBefore; }))
        << "the worker that was let go is still there";
    DeliverEvents();
    EXPECT_EQ(Lines(), owner.lines);
    EXPECT_TRUE(service->Requests().empty()) << "the cancelled request was sent";
}

} // namespace
