// The user-name, domain and password logon against a scripted sender on loopback:
// the two passes, the silent login, the prompts, the password change and the
// outcomes that reach the session.
#include "LogCapture.h"
#include "LogonOutcome.h"
#include "ReceiverSecurityContext.h"
#include "SecuritySettings.h"
#include "SecurityTestPeers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <thread>

namespace SecurityTest {
namespace {

using namespace SecurityNS;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::Transport;

// A context whose record and reachable flag the test reads (the context's own
// members; nothing outside the context reads them).
class WatchedContext final : public ReceiverSecurityContext
{
public:
    using ReceiverSecurityContext::ReceiverSecurityContext;
    // The context keeps ownership. The pointer is null once closeContext has dropped the record,
    // so copy what is needed from it before closing.
    const SecurityContextRecord* record() const { return m_contextRecord.get(); }
    bool senderReachable() const { return m_isSenderReachable; }
};

class SecurityContextTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so user must stay declared before peers, which
    // receives it here.
    explicit SecurityContextTest(Transport transport = Transport::Tcp) : peers(transport, user) {}

    ~SecurityContextTest() override
    {
        // Global credentials and router mode are static state of ReceiverSecurityContext. Left
        // set, they would turn the next test's prompted logon into a silent one, or change how it
        // registers its receiver.
        ReceiverSecurityContext::disableGlobalUsernamePassword();
        ReceiverSecurityContext::disableDefaultRouter();
    }

    std::unique_ptr<WatchedContext> makeContext(const ISenderSecurityIntfPrx& proxy)
    {
        std::unique_ptr<WatchedContext> context(new WatchedContext("sender.example", proxy));
        // Bound before the context is handed out, so that its prompts and notices reach the
        // scripted user.
        user.bind(*context);
        return context;
    }

    // The temporary context lives until the end of the full expression, so it outlasts the whole
    // logon, and the outcome is returned by value.
    LogonOutcome logon() { return logon(*makeContext(peers.security)); }
    LogonOutcome logon(ReceiverSecurityContext& context) { return runLogon(context, peers.receiver); }

    ScriptedUser user;
    LoopbackPeers peers;
    // The defaults are a dialog time-out of 15000 ms and no forced prompt. A test that needs other
    // values builds a local SettingsOverride, which is destroyed before this one.
    SettingsOverride settings{15000, false};
};

class SecurityContextTransportTest : public SecurityContextTest, public ::testing::WithParamInterface<Transport>
{
protected:
    // GetParam is static, so it can be used here although the WithParamInterface base is
    // constructed after SecurityContextTest.
    SecurityContextTransportTest() : SecurityContextTest(GetParam()) {}
};

TEST_P(SecurityContextTransportTest, global_credentials_log_in_silently_and_return_the_senders_proxy)
{
    // No typed credentials are scripted, so this logon can succeed only with the global ones. The
    // event list below, without any prompt, confirms it.
    ReceiverSecurityContext::setGlobalUsernamePassword("CORP", "alice", "s3cret");
    const LogonOutcome result = logon();

    EXPECT_EQ(result, outcome("proxy"));
    EXPECT_EQ(result.proxy->ice_getIdentity().name, "SenderMain");
    // The exact order matters: the receiver is registered under the new context id before the
    // logon, and the context is closed only after Authorize has delivered the proxy.
    EXPECT_THAT(peers.service->calls(),
                ElementsAre("OpenContext", "registerReceiver ctx1 callback-1",
                            "AuthenticateUserDomainPassword ctx1 user=alice domain=CORP password=s3cret",
                            "enableStaticPort ctx1", "Authorize ctx1", "CloseContext ctx1"));
    EXPECT_THAT(user.events(), ElementsAre("status:Authenticating", "status:Authenticated", "status:Authorizing",
                                           "status:Authorized"));
}

INSTANTIATE_TEST_SUITE_P(Transports, SecurityContextTransportTest,
                         ::testing::Values(Transport::Tcp, Transport::Ssl),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             // Becomes the suffix of the test name, where googletest accepts only
                             // letters, digits and underscores.
                             return std::string(TestSupport::transportName(info.param));
                         });

TEST_F(SecurityContextTest, without_global_credentials_a_fresh_context_prompts_and_its_refusal_is_final)
{
    user.credentials.push_back({true, "CORP\\bob", "pw"});
    // Only the second pass reaches Authorize, so this single entry is the answer to the prompted
    // logon.
    peers.service->authorizeStatus = {Failure4};
    EXPECT_EQ(logon(), outcome("NotAuthorized", Failure4));
    // The first pass opens ctx1, has no credentials to send and closes it. The second opens ctx2
    // and prompts. Failure4 then ends the logon: there is no third OpenContext.
    EXPECT_THAT(peers.service->callNames(),
                ElementsAre("OpenContext", "registerReceiver", "CloseContext", "OpenContext", "registerReceiver",
                            "AuthenticateUserDomainPassword", "enableStaticPort", "Authorize", "CloseContext"));
    // Index 5 is the logon in the second context. The typed "CORP\bob" has been split at the
    // backslash into domain CORP and user bob.
    EXPECT_THAT(peers.service->calls()[5], HasSubstr("ctx2 user=bob domain=CORP password=pw"));
    EXPECT_THAT(user.events()[1], "prompt:credentials sender.example [] []");
}

TEST_F(SecurityContextTest, always_prompt_setting_asks_at_once_and_ignores_global_credentials)
{
    SettingsOverride alwaysPrompt(15000, true);
    ReceiverSecurityContext::setGlobalUsernamePassword("CORP", "alice", "s3cret");
    user.credentials.push_back({true, "bob", "pw"});
    EXPECT_EQ(logon(), outcome("proxy"));
    // A single OpenContext shows that the silent pass is left out altogether, rather than tried
    // and then ignored.
    EXPECT_THAT(peers.service->callNames(), ElementsAre("OpenContext", "registerReceiver",
                                                        "AuthenticateUserDomainPassword", "enableStaticPort",
                                                        "Authorize", "CloseContext"));
    // A name typed without a backslash is sent with an empty domain.
    EXPECT_THAT(peers.service->calls()[2], HasSubstr("user=bob domain= password=pw"));
}

TEST_F(SecurityContextTest, failed_authorisation_after_a_silent_login_retries_once_with_a_prompt)
{
    ReceiverSecurityContext::setGlobalUsernamePassword("", "alice", "s3cret");
    user.credentials.push_back({true, "alice", "typed"});
    // One failure for each pass: the silent logon's Authorize uses the first, the prompted one's
    // the second. Since no status ever arrives, the outcome carries Success beside NotAuthorized.
    peers.service->authorizeIceFailures = 2;
    EXPECT_EQ(logon(), outcome("NotAuthorized", Success));
    EXPECT_THAT(user.events(),
                ElementsAre("status:Authenticating", "status:Authenticated", "status:Authorizing", "status:Authorized",
                            "status:Authenticating", "prompt:credentials sender.example [] []",
                            "status:Authenticated", "status:Authorizing"));
    // Two full rounds, each closing its own context, and no third: the retry happens once, even
    // though the second failure is of the same kind.
    EXPECT_THAT(peers.service->callNames(),
                ElementsAre("OpenContext", "registerReceiver", "AuthenticateUserDomainPassword", "enableStaticPort",
                            "Authorize", "CloseContext", "OpenContext", "registerReceiver",
                            "AuthenticateUserDomainPassword", "enableStaticPort", "Authorize", "CloseContext"));
}

// The outcomes of one prompted logon, by what the sender or the user answers.
struct OutcomeCase
{
    const char* name;
    // An empty queue means Success, so a case lists only the step that is to fail.
    std::deque<SecurityStatus> openStatus;
    std::deque<SecurityStatus> loginStatus;
    bool cancel;
    LogonOutcome expected;
    // Whether CloseContext is the last call. It is false where OpenContext itself failed and there
    // is no context to close.
    bool contextClosed;
};

// googletest finds this overload by argument-dependent lookup and prints the case name; otherwise
// it would dump the bytes of the struct.
void PrintTo(const OutcomeCase& c, std::ostream* out)
{
    *out << c.name;
}

class PromptedOutcomeTest : public SecurityContextTest, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(PromptedOutcomeTest, reaches_the_caller_with_its_status)
{
    const OutcomeCase& c = GetParam();
    // Leaves just the prompted pass. A silent pass would open a context first and use up the
    // openStatus meant for the prompted one.
    SettingsOverride alwaysPrompt(15000, true);
    peers.service->openStatus = c.openStatus;
    peers.service->loginStatus = c.loginStatus;
    // The first field says whether the user confirms the prompt, so a cancelled case passes false
    // and its name and password do not count.
    user.credentials.push_back({!c.cancel, "bob", "pw"});
    EXPECT_EQ(logon(), c.expected);
    const std::vector<std::string> names = peers.service->callNames();
    // back() needs at least one call; the service records OpenContext even when it answers with a
    // failure.
    EXPECT_EQ(names.back() == "CloseContext", c.contextClosed);
    // In none of these cases was the user logged on, so authorisation must not be asked for.
    EXPECT_THAT(names, Not(::testing::Contains("Authorize")));
}

// RaskConsoleEnabled and LogonDenied reach the caller as they are, while Failure3 and Failure5
// come out as NotAuthenticated with Success. In wrong_password, for example, the open succeeds
// from its empty queue, the logon gets LogonDenied, and the context is still closed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromptedOutcomeTest,
    ::testing::Values(OutcomeCase{"console_in_use", {RaskConsoleEnabled}, {}, false,
                                  outcome("BadSenderSecurityContext", RaskConsoleEnabled), false},
                      OutcomeCase{"open_failure", {Failure3}, {}, false, outcome("NotAuthenticated", Success), false},
                      OutcomeCase{"wrong_password", {}, {LogonDenied}, false, outcome("NotAuthenticated", LogonDenied),
                                  true},
                      OutcomeCase{"login_failure", {}, {Failure5}, false, outcome("NotAuthenticated", Success), true},
                      OutcomeCase{"cancelled", {}, {}, true, outcome("Cancelled:Authentication cancelled."), true}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST_F(SecurityContextTest, unreachable_or_missing_sender_is_not_authenticated_with_status_0)
{
    TestSupport::LogCapture log;
    // Nothing is expected to listen on port 1. uncheckedCast does not contact the sender, so the
    // proxy can be made and the failure comes from the context's first remote call.
    const ISenderSecurityIntfPrx deadSender = ISenderSecurityIntfPrx::uncheckedCast(
        peers.receiverCommunicator.get()->stringToProxy("SenderImpl:tcp -h 127.0.0.1 -p 1"));
    EXPECT_EQ(logon(*makeContext(deadSender)), outcome("NotAuthenticated", Success));
    EXPECT_TRUE(log.contains("ReceiverSecurityContext::CreateSenderProxy: Unhandled exception."));

    // A null proxy must end in the same outcome as a dead sender, not in an exception.
    EXPECT_EQ(logon(*makeContext(nullptr)), outcome("NotAuthenticated", Success));
}

TEST_F(SecurityContextTest, static_port_failure_does_not_stop_the_logon_and_router_mode_registers_the_proxy)
{
    // Router mode makes the context hand over a whole receiver proxy instead of an identity, which
    // is why registerReceiverAsProxy is expected below. The fixture's destructor turns it off
    // again.
    ReceiverSecurityContext::enableDefaultRouter();
    ReceiverSecurityContext::setGlobalUsernamePassword("", "alice", "pw");
    // The service records the call and then throws; the logon must carry on to Authorize and still
    // return the proxy.
    peers.service->enableStaticPortThrows = true;
    EXPECT_EQ(logon(), outcome("proxy"));
    EXPECT_EQ(peers.service->calls()[1], "registerReceiverAsProxy ctx1 callback-1");
}

// Network.Timeout.Dialog is outside input (the settings file, the command line,
// a controlling program): every bound made from it stays finite and fits an
// int. The prompt's time is 0 at the least, the security proxy's invocation
// time-out 5000 ms more. Taken as it is, -5001 gave the proxy -1 (no time-out:
// a sender that never answers holds the connect thread for good), -5000 a
// value Ice refuses (the context had no proxy at all), and a value near
// INT_MAX overflowed the sum.
TEST_F(SecurityContextTest, every_bound_made_from_the_dialog_time_out_is_finite)
{
    // The largest prompt time that leaves room for the extra 5000 ms: most + 5000 is exactly
    // INT_MAX. For that reason most + 1 and INT_MAX are both expected to be cut to most.
    const int most = std::numeric_limits<int>::max() - 5000;
    const struct
    {
        int setting;
        int prompt;
    } cases[] = {{15000, 15000}, {0, 0},           {-1, 0},
                 {-5000, 0},     {-5001, 0},       {std::numeric_limits<int>::min(), 0},
                 {most, most},   {most + 1, most}, {std::numeric_limits<int>::max(), most}};
    // For -5001 the prompt time is 0 and the call time-out 5000; for 15000 they are 15000 and
    // 20000. Streaming c.setting names the failing row, since all rows share these lines.
    for (const auto& c : cases) {
        SettingsOverride dialog(c.setting, false);
        EXPECT_EQ(SecuritySettings::dialogTimeoutMs(), c.prompt) << c.setting;
        EXPECT_EQ(SecuritySettings::securityCallTimeoutMs(), c.prompt + 5000) << c.setting;
        const std::unique_ptr<WatchedContext> context = makeContext(peers.security);
        // Fatal on purpose: the next check calls through the proxy, which must not be null.
        ASSERT_TRUE(context->securityProxy()) << c.setting;
        EXPECT_EQ(context->securityProxy()->ice_getInvocationTimeout(), c.prompt + 5000)
            << c.setting;
    }
}

TEST_F(SecurityContextTest, closing_after_the_sender_died_marks_it_unreachable_and_drops_the_record)
{
    TestSupport::LogCapture log;
    auto context = makeContext(peers.security);
    // Opened and closed directly, without a logon, so that the sender can disappear between the
    // two steps.
    context->openContext();
    ASSERT_NE(context->record(), nullptr);
    EXPECT_EQ(context->record()->contextId(), "ctx1");
    // Destroying the sender's communicator makes the CloseContext call fail with an Ice exception.
    // closeContext must log it and return, as an exception leaving it would fail this test.
    peers.senderCommunicator.get()->destroy();
    context->closeContext();
    EXPECT_FALSE(context->senderReachable());
    EXPECT_EQ(context->record(), nullptr);
    EXPECT_TRUE(log.contains("ReceiverSecurityContext::closeContext "));
}

TEST_F(SecurityContextTest, closing_logs_nothing_when_the_sender_closes_and_both_lines_when_it_refuses)
{
    // Matches the loop order: the first pass is closed with Success, the second refused with
    // LogonDenied. Both use the same service, so the context ids keep counting, and the expected
    // lines are built from id.
    peers.service->closeStatus = {Success, LogonDenied};
    for (const bool refused : {false, true}) {
        TestSupport::LogCapture log(5);
        auto context = makeContext(peers.security);
        context->openContext();
        // Copied as a string, because closeContext drops the record that holds it.
        const std::string id = context->record()->contextId();
        context->closeContext();
        EXPECT_EQ(context->record(), nullptr);
        // A refusal is still an answer, so the sender stays reachable; only a failed call clears
        // the flag.
        EXPECT_TRUE(context->senderReachable());
        std::vector<std::string> closing;
        // Keeps the five letters before the first " - ", the level, and drops what stands ahead of
        // them. This works for ERROR and DEBUG; a level of another length would be cut wrongly or
        // bring extra characters.
        for (const std::string& line : log.lines())
            if (line.find("closeContext") != std::string::npos)
                closing.push_back(line.substr(line.find(" - ") - 5));
        if (refused)
            EXPECT_THAT(closing,
                        ElementsAre("ERROR - ReceiverSecurityContext::closeContext - Unable to close context#: " + id,
                                    "DEBUG - ReceiverSecurityContext::closeContext - Closed context#: " + id));
        else
            EXPECT_THAT(closing, ElementsAre());
    }
}

TEST_F(SecurityContextTest, expired_password_is_changed_at_the_senders_demand)
{
    SettingsOverride alwaysPrompt(15000, true);
    user.credentials.push_back({true, "CORP\\bob", "old"});
    // An empty name keeps the user from the first prompt, here CORP\bob.
    user.newPasswords.push_back({true, "", "short"});
    user.newPasswords.push_back({true, "", "long-enough"});
    // The logon with "old" gets PasswordChangeRequired. "short" is refused with
    // NewPasswordTooShort, "long-enough" is accepted, and the logon repeated with it takes the
    // second entry, Success.
    peers.service->loginStatus = {PasswordChangeRequired, Success};
    peers.service->changeStatus = {NewPasswordTooShort, Success};

    EXPECT_EQ(logon(), outcome("proxy"));
    // After NewPasswordTooShort the prompt comes back with user and old password still filled in,
    // because only the new password was at fault.
    EXPECT_THAT(user.events(),
                ElementsAre("status:Authenticating", "prompt:credentials sender.example [] []",
                            "notice:PasswordChangeRequired", "prompt:newPassword sender.example [CORP\\bob] [old] []",
                            "notice:NewPasswordTooShort",
                            "prompt:newPassword sender.example [CORP\\bob] [old] []", "status:Authenticated",
                            "status:Authorizing", "status:Authorized"));
    const std::vector<std::string> calls = peers.service->calls();
    // All three calls name ctx1: the change and the repeated logon stay in the context that asked
    // for the change.
    EXPECT_THAT(calls, ::testing::Contains("changePassword ctx1 user=bob domain=CORP old=old new=short"));
    EXPECT_THAT(calls, ::testing::Contains("changePassword ctx1 user=bob domain=CORP old=old new=long-enough"));
    EXPECT_THAT(calls, ::testing::Contains(
                           "AuthenticateUserDomainPassword ctx1 user=bob domain=CORP password=long-enough"));
}

TEST_F(SecurityContextTest, invalid_old_password_clears_both_and_another_user_can_be_named)
{
    SettingsOverride alwaysPrompt(15000, true);
    user.credentials.push_back({true, "bob", "old"});
    user.newPasswords.push_back({true, "", "new1"});
    // A name given in this prompt replaces the one from the logon and is split the same way, into
    // domain OTHER and user carol.
    user.newPasswords.push_back({true, "OTHER\\carol", "new2"});
    peers.service->loginStatus = {PasswordChangeRequired, Success};
    peers.service->changeStatus = {OldPasswordInvalid, Success};

    EXPECT_EQ(logon(), outcome("proxy"));
    // OldPasswordInvalid empties both password fields but keeps the name bob, so the old password
    // has to be typed anew. It then arrives as old-again, not as the rejected old.
    EXPECT_THAT(user.events(), ::testing::Contains("prompt:newPassword sender.example [bob] [] []"));
    EXPECT_THAT(peers.service->calls(),
                ::testing::Contains("changePassword ctx1 user=carol domain=OTHER old=old-again new=new2"));
}

// A change the sender refuses otherwise than with 12 or 13 is told to the user
// and the logon goes on unauthenticated: the sender's authorisation decides. A
// sender that checks refuses it (and one that authorises the unauthenticated
// context answers with its proxy).
TEST_F(SecurityContextTest, failed_password_change_is_told_and_the_senders_authorisation_decides)
{
    SettingsOverride alwaysPrompt(15000, true);
    for (const SecurityStatus authorisation : {Failure2, Success}) {
        user.credentials.push_back({true, "bob", "old"});
        user.newPasswords.push_back({true, "", "new"});
        // The scripts are set anew in each round because next removes what it hands out.
        peers.service->loginStatus = {PasswordChangeRequired};
        peers.service->changeStatus = {Failure2};
        peers.service->authorizeStatus = {authorisation};

        EXPECT_EQ(logon(),
                  authorisation == Success ? outcome("proxy") : outcome("NotAuthorized", Failure2));
        EXPECT_THAT(user.events(), ::testing::Contains("notice:PasswordChangeFailure"));
        const std::vector<std::string> calls = peers.service->callNames();
        // The service keeps the calls of both rounds, so the search runs from the end to find this
        // round's changePassword. Without the check below, a missing one would make after the
        // whole log.
        const auto change = std::find(calls.rbegin(), calls.rend(), "changePassword");
        ASSERT_NE(change, calls.rend());
        // Holds the calls after the change, last one first: CloseContext, Authorize,
        // enableStaticPort. The superset check does not depend on that order.
        const std::vector<std::string> after(calls.rbegin(), change);
        EXPECT_THAT(after, ::testing::IsSupersetOf({"enableStaticPort", "Authorize"}));
        // After a failed change the logon is not repeated with either password.
        EXPECT_THAT(after, Not(::testing::Contains("AuthenticateUserDomainPassword")));
    }
}

TEST_F(SecurityContextTest, cancelling_the_new_password_prompt_cancels_the_logon)
{
    SettingsOverride alwaysPrompt(15000, true);
    user.credentials.push_back({true, "bob", "old"});
    // false cancels the prompt, which gives the same outcome text as cancelling the credentials
    // prompt.
    user.newPasswords.push_back({false, "", ""});
    peers.service->loginStatus = {PasswordChangeRequired};
    EXPECT_EQ(logon(), outcome("Cancelled:Authentication cancelled."));
}

TEST_F(SecurityContextTest, passwords_never_reach_the_log)
{
    TestSupport::LogCapture log(5);
    ReceiverSecurityContext::setGlobalUsernamePassword("CORP", "alice", "GlobalSecret1");
    user.credentials.push_back({true, "bob", "TypedSecret2"});
    user.newPasswords.push_back({true, "", "NewSecret3"});
    // One logon takes all three secrets through the code: the silent pass with GlobalSecret1 is
    // denied, TypedSecret2 is told to change, and after the change NewSecret3 logs in.
    peers.service->loginStatus = {LogonDenied, PasswordChangeRequired, Success};
    EXPECT_EQ(logon(), outcome("proxy"));
    // Proves that the log did capture this logon; on an empty log the checks below would pass
    // without meaning anything.
    EXPECT_THAT(log.text(), HasSubstr("ReceiverSecurityContext::authenticateUserDomainPassword - LogonDenied."));
    for (const char* secret : {"GlobalSecret1", "TypedSecret2", "NewSecret3"})
        EXPECT_THAT(log.text(), Not(HasSubstr(secret)));
}

TEST(GlobalCredentialsTest, disabling_forgets_them_and_concurrent_use_is_safe)
{
    std::vector<std::thread> threads;
    // Threads 1 and 3 set the credentials while 0 and 2 clear them. t is captured by value because
    // the loop goes on changing it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                if (t % 2)
                    ReceiverSecurityContext::setGlobalUsernamePassword("D", "user", "password-" + std::to_string(i));
                else
                    ReceiverSecurityContext::disableGlobalUsernamePassword();
                (void)ReceiverSecurityContext::isGlobalUsernamePasswordEnabled();
            }
        });
    // What is enabled during the race depends on timing, so the threads check nothing; the
    // definite checks need them all to have ended.
    for (std::thread& thread : threads)
        thread.join();
    ReceiverSecurityContext::setGlobalUsernamePassword("D", "user", "pw");
    EXPECT_TRUE(ReceiverSecurityContext::isGlobalUsernamePasswordEnabled());
    // This test has no fixture to clean up after it, so the disabling also keeps the credentials
    // from later tests.
    ReceiverSecurityContext::disableGlobalUsernamePassword();
    EXPECT_FALSE(ReceiverSecurityContext::isGlobalUsernamePasswordEnabled());
}

} // namespace
} // namespace SecurityTest
