// The session-event sink on its own: connect failures into assignment states,
// alerts and the user's message, and the answers to the receiver's credential
// and PAM prompts, from the password store or the (scripted) user.

#include "CxLumoReceiverSessionEvents.h"
#include "CxPasswordHelper.h"
#include "LaunchTestSupport.h"

#include <gtest/gtest.h>


using ZyrTralvic::IIceConnectFailedReason;
using ZyrTralvic::IIcePamMessageStyle;
using namespace LaunchTest;
using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxLumoReceiverSessionEvents;
using ostrel_dovra_clientlib::CxLumoReceiverSessionEventsPtr;
using ostrel_dovra_clientlib::CxPasswordHelper;

namespace {

// Fixture that calls the event sink directly, with no receiver and no Ice connection between.
// Results show up in four places: the out parameters, the state in the queue, the captured system
// log, and the lines recorded by the scripted application. The password store is shared by all
// sinks of the process.
class SessionEvents : public ::testing::Test
{
protected:
    // Each call makes a new sink for the same assignment. The returned handle counts references,
    // so a sink used directly in an expression lives until that call has returned.
    CxLumoReceiverSessionEventsPtr sink(const std::string& user, const std::string& domain, bool useDomain = false)
    {
        return new CxLumoReceiverSessionEvents(user, domain, false, 800, 600, assignment, assignment.m_Hostname,
                                               useDomain);
    }
    // Runs work on another thread while this one (the GUI thread) answers.
    template <typename Work>
    void answerWhile(Work work)
    {
        // A failed assertion leaves only this helper; the test is marked as failed but goes on
        // after the call.
        ASSERT_TRUE(AnswerWhile(work));
    }
    CxAssignmentState state() { return queue->GetAssignmentState(assignment.m_SessionId); }

    LaunchApplication application;
    RegisteredQueue queue;
    SysLogCapture sysLog;
    // Must come after the queue, since its initializer adds the assignment there.
    CxAssignment assignment = queue.AddActive("desk7");
    CxPasswordHelper* store = CxPasswordHelper::GetInstance();
    void SetUp() override { store->Reset(); }
};

// The same failure has two meanings, depending on whether the retry by address has been used:
// first it only sets a flag and stays silent, then it is final and is reported.
TEST_F(SessionEvents, a_name_that_cannot_be_resolved_is_retried_once_then_fails_with_the_users_message)
{
    auto events = sink("alice", "CORP");
    events->OnConnecting();
    events->OnConnectFailed(ZyrTralvic::ConnectFailedDnsLookupFailed);
    // The sink does not reconnect itself. It leaves this flag in the queue for the code that sends
    // the requests.
    EXPECT_TRUE(queue->IsRetryUsingIp(assignment.m_SessionId));
    EXPECT_EQ(CxAssignmentState::Connecting, state());
    EXPECT_TRUE(sysLog.Lines().empty());

    events->OnConnectFailed(ZyrTralvic::ConnectFailedDnsLookupFailed);
    EXPECT_EQ(CxAssignmentState::Failed, state());
    EXPECT_TRUE(sysLog.Has("ALERT: Connection attempt FAILED [The hostname has not been resolved by the DNS server]"));
    const std::string id = std::to_string(assignment.m_SessionId);
    // The state is set at once, but the notice to the application may arrive later, so it is
    // waited for.
    ASSERT_TRUE(WaitFor([&] { return application.HasLine("ended: 1 6 " + id); }));
    EXPECT_TRUE(application.HasLine("message: The connection to the remote resource could not be established: The "
                                    "hostname has not been resolved by the DNS server"));

    // Reported once: a later failure only hides the wait status.
    events->OnConnectFailed(ZyrTralvic::ConnectFailedTimeout);
    // Still the single alert of the second failure; the timeout adds none.
    EXPECT_EQ(1u, sysLog.Lines().size());
}

// Reasons without a text of their own share the general one, as the first and last cases show.
TEST_F(SessionEvents, each_failure_reason_gives_its_text)
{
    struct
    {
        IIceConnectFailedReason reason;
        const char* text;
    } cases[] = {
        {ZyrTralvic::ConnectFailedUnableToConnect, "Unknown connection error"},
        {ZyrTralvic::ConnectFailedPasswordExpired, "Authentication has failed (password has expired)"},
        {ZyrTralvic::ConnectFailedNotAuthorized, "Authorization has failed"},
        {ZyrTralvic::ConnectFailedAccountLockedOut, "Authorization has failed (account is locked out)"},
        {ZyrTralvic::ConnectFailedReason9, "Unknown connection error"},
    };
    for (const auto& c : cases) {
        // A new assignment for each case, because a session reports its failure only once. The
        // number of the reason keeps the host names apart.
        CxAssignment a = queue.AddActive("host" + std::to_string(static_cast<int>(c.reason)));
        auto events = new CxLumoReceiverSessionEvents("alice", "", false, 0, 0, a, a.m_Hostname, false);
        // The handle owns the sink from here on and deletes it at the end of the round; the plain
        // pointer must not be used beyond that.
        CxLumoReceiverSessionEventsPtr keep = events;
        events->OnConnectFailed(c.reason);
        EXPECT_EQ(CxAssignmentState::Failed, queue->GetAssignmentState(a.m_SessionId));
        EXPECT_TRUE(sysLog.Has(std::string("ALERT: Connection attempt FAILED [") + c.text + "]")) << c.text;
    }
}

// Refused credentials are not a failure of the session: it moves to a state of its own, and the
// emptied password is what makes the next prompt ask the user.
TEST_F(SessionEvents, refused_credentials_empty_the_stored_password_and_ask_the_user_at_the_next_prompt)
{
    store->SetPassword("alice", "old");
    auto events = sink("alice", "CORP");
    events->OnConnectFailed(ZyrTralvic::ConnectFailedNotAuthenticated);
    EXPECT_EQ(CxAssignmentState::RetryCredentials, state());
    EXPECT_EQ("", store->GetPasswordForUser("alice"));
    EXPECT_TRUE(sysLog.Lines().empty()) << "no alert, no message";

    application.answers = {{"CORP\\alice", "new secret"}};
    bool ok = false;
    std::string user, password;
    answerWhile([&] { events->OnPromptUsernamePassword(ok, user, password); });
    EXPECT_TRUE(ok);
    // The receiver is given the name with its domain, while the store files the new password under
    // the plain "alice" that the sink was made with.
    EXPECT_EQ("CORP\\alice", user);
    EXPECT_EQ("new secret", password);
    EXPECT_EQ("new secret", store->GetPasswordForUser("alice"));
    EXPECT_TRUE(application.HasLine(
        "credentials: This connection needs to be re-authenticated.  Please enter your password."));
}

TEST_F(SessionEvents, a_stored_password_answers_the_prompt_with_the_domain_unless_the_name_carries_one)
{
    store->SetPassword("alice", "pw");
    store->SetPassword("alice@corp.example", "pw2");
    bool ok = false;
    std::string user, password;
    sink("alice", "CORP")->OnPromptUsernamePassword(ok, user, password);
    EXPECT_TRUE(ok);
    EXPECT_EQ("CORP\\alice", user);
    EXPECT_EQ("pw", password);
    sink("alice@corp.example", "CORP")->OnPromptUsernamePassword(ok, user, password);
    EXPECT_EQ("alice@corp.example", user);
    EXPECT_EQ("pw2", password);
    sink("alice", "")->OnPromptUsernamePassword(ok, user, password);
    EXPECT_EQ("alice", user);
    EXPECT_TRUE(application.Lines().empty()) << "nobody was asked";
}

// The cancellation is remembered in the store under the user name, not in the sink, so it also
// reaches another session of the same user.
TEST_F(SessionEvents, a_cancelled_prompt_fails_the_session_and_every_later_prompt_of_that_user_without_asking)
{
    // An empty name and password stand for a cancelled dialog.
    application.answers = {{"", ""}};
    bool ok = true;
    std::string user, password;
    answerWhile([&] { sink("alice", "CORP")->OnPromptUsernamePassword(ok, user, password); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(CxAssignmentState::Failed, state());
    EXPECT_TRUE(store->IsPromptCancelled("alice"));

    CxAssignment second = queue.AddActive("desk8");
    CxLumoReceiverSessionEventsPtr other =
        new CxLumoReceiverSessionEvents("alice", "CORP", false, 0, 0, second, "desk8", false);
    ok = true;
    // Called directly, without a thread to answer: a prompt that should not ask the user must
    // return by itself.
    other->OnPromptUsernamePassword(ok, user, password);
    EXPECT_FALSE(ok);
    // Starts non-empty, so the empty response is shown to be written by the sink.
    std::string response = "x";
    other->OnPromptPamResponse(ZyrTralvic::PamMessagePromptEchoOff, "Password:", response);
    EXPECT_EQ("", response);
    EXPECT_EQ(CxAssignmentState::Failed, queue->GetAssignmentState(second.m_SessionId));
    // The one line is the first session's dialog; neither of the two later prompts added another.
    EXPECT_EQ(1u, application.Lines().size()) << "the user was asked once";
}

// With the domain in use the login is domain, plus sign, name, and a domain inside the name is
// split off for it: "CORP\alice" gives "CORP+alice". Without it that part is dropped, but a name
// with an @ is kept whole.
TEST_F(SessionEvents, pam_prompts_get_the_login_name_and_password)
{
    struct
    {
        const char* user;
        const char* domain;
        bool useDomain;
        const char* login;
    } cases[] = {
        {"alice", "CORP", true, "CORP+alice"}, {"alice", "CORP", false, "alice"},
        {"CORP\\alice", "", true, "CORP+alice"}, {"CORP\\alice", "", false, "alice"},
        {"alice@corp", "CORP", false, "alice@corp"}, {"alice", "", true, "alice"},
    };
    for (const auto& c : cases) {
        // Stored under the name exactly as the sink gets it, including a domain in front, because
        // that is the key the sink looks up.
        store->SetPassword(c.user, "pw");
        auto events = sink(c.user, c.domain, c.useDomain);
        std::string login, password, other = "x";
        events->OnPromptPamResponse(ZyrTralvic::PamMessagePromptEchoOn, "login:", login);
        events->OnPromptPamResponse(ZyrTralvic::PamMessagePromptEchoOff, "Password:", password);
        // A text message asks for nothing, so its response is emptied and does not carry the login
        // or password.
        events->OnPromptPamResponse(ZyrTralvic::PamMessageTextInfo, "Welcome", other);
        EXPECT_EQ(c.login, login) << c.user << " " << c.domain << " " << c.useDomain;
        EXPECT_EQ("pw", password);
        EXPECT_EQ("", other);
    }
}

TEST_F(SessionEvents, a_pam_login_asked_from_the_user_loses_its_domain_unless_the_domain_is_used)
{
    // The sink below has no user name, so there is nothing to answer the login prompt with and the
    // dialog is needed.
    application.answers = {{"CORP\\alice", "typed"}};
    std::string login;
    answerWhile([&] { sink("", "", false)->OnPromptPamResponse(ZyrTralvic::PamMessagePromptEchoOn, "login:", login); });
    EXPECT_EQ("alice", login);

    // Clears what the first dialog left in the store before the second one is tried.
    store->Reset();
    application.answers = {{"", ""}};
    std::string password = "x";
    answerWhile(
        [&] { sink("bob", "", true)->OnPromptPamResponse(ZyrTralvic::PamMessagePromptEchoOff, "Password:", password); });
    EXPECT_EQ("", password) << "a cancelled dialog answers with an empty password";
    EXPECT_EQ(CxAssignmentState::Failed, state());
}

} // namespace
