// Every logon method against the loopback test sender, run in-process over ssl with
// anonymous Diffie-Hellman: the context kind follows the sender's offer, each
// method succeeds and fails as the sender answers, an expired password is changed
// at the sender's demand, and a PAM conversation is answered prompt by prompt.
// The session framework's signals use the word that Qt defines as a macro: first.
#include "TestSender.h"

#include "AnonymousReceiverSecurityContext.h"
#include "AuthPluginReceiverSecurityContext.h"
#include "LogonOutcome.h"
#include "PamReceiverSecurityContext.h"
#include "ReceiverSecurityContextFactory.h"
#include "ReconnectReceiverSecurityContext.h"
#include "SecurityTestPeers.h"

#include <Ice/Initialize.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace SecurityTest {
namespace {

using namespace SecurityNS;
using TestPeer::SenderScript;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The first two messages ask for an answer and the last two only inform, which is why the PAM row
// below expects two answers in its first round and none in its second.
const Receiver::PamMessage kLogin{Receiver::PamMessagePromptEchoOn, "login:"};
const Receiver::PamMessage kPassword{Receiver::PamMessagePromptEchoOff, "Password:"};
const Receiver::PamMessage kWarning{Receiver::PamMessageErrorMessage, "Password expires soon"};
const Receiver::PamMessage kWelcome{Receiver::PamMessageTextInfo, "Welcome"};

// A valid account without any logon method chosen; each test adds its own offer. Domain and user
// are kept apart here, while the scripted user types them together as LAB\alice.
SenderScript account()
{
    SenderScript script;
    script.user = "alice";
    script.domain = "LAB";
    script.password = "s3cret-pw";
    return script;
}

// The receiver's side of one connect: its communicator, its callback object on the
// security connection (as the session attaches it), and the user who answers.
class SenderLogonTest : public ::testing::Test
{
protected:
    SenderLogonTest() : callback(user), receiverCommunicator(TestSupport::Transport::Ssl)
    {
        // Answers go by the prompt's text, not its style. Notices such as Welcome get an empty
        // string.
        user.pamAnswer = [](const Receiver::PamMessage& m) -> std::string {
            if (m.message == "login:")
                return "alice";
            if (m.message == "Password:")
                return "s3cret-pw";
            return "";
        };
    }

    ~SenderLogonTest() override
    {
        // The global credentials are static and would otherwise let later tests in this process
        // log on with them.
        ReceiverSecurityContext::disableGlobalUsernamePassword();
        // The adapter is null if the test never called start.
        if (adapter)
            adapter->destroy();
        sender.stop();
    }

    void start(const SenderScript& script)
    {
        // The sender must be running before the checked cast below, which calls it to confirm the
        // interface.
        sender.setScript(script);
        sender.start();
        const Ice::CommunicatorPtr& communicator = receiverCommunicator.get();
        security = ISenderSecurityIntfPrx::checkedCast(communicator->stringToProxy(sender.securityProxyString()));
        // An adapter with no name has no endpoints, so the sender can reach the callback only over
        // a connection that this adapter is attached to.
        adapter = communicator->createObjectAdapter("");
        receiver = Receiver::IReceiverIntfPrx::uncheckedCast(
            adapter->add(callback.servant(), Ice::stringToIdentity("callback-7")));
    }

    // The session's steps: ask the offer, have the factory choose, log on.
    LogonOutcome connect(std::string authenticatorId = "", std::string reconnectInfo = "",
                         std::string* kind = nullptr)
    {
        // The supported methods are fetched from the sender on each connect, so a script changed
        // between two connects affects the factory's choice. The unique_ptr owns the context,
        // which ends with this call.
        std::unique_ptr<ReceiverSecurityContext> context(
            ReceiverSecurityContextFactory::Instance()->createReceiverSecurityContext(
                security->getSupportedAuthenticationMethods(), security, "127.0.0.1", authenticatorId,
                reconnectInfo));
        if (!context)
            return outcome("no context");
        // As the session does on every connect: the previous context closed its connection.
        security->ice_getConnection()->setAdapter(adapter);
        // Dereferencing makes typeid report the dynamic type, so a derived context is told apart
        // from the base class.
        if (kind)
            *kind = typeid(*context).name();
        // Must precede runLogon, or the prompts raised during the logon would find nobody
        // connected.
        user.bind(*context);
        return runLogon(*context, receiver);
    }

    TestPeer::TestSender sender;
    // Declared before the callback, which keeps a reference to it. The callback in turn precedes
    // the communicator, so destruction in reverse order ends the communicator first.
    ScriptedUser user;
    ReceiverCallback callback;
    TestSupport::TestCommunicator receiverCommunicator;
    ISenderSecurityIntfPrx security;
    Ice::ObjectAdapterPtr adapter;
    Receiver::IReceiverIntfPrx receiver;
    SettingsOverride settings{15000, false};
};

// One row is one logon method: offer edits the script before the sender starts, and refuse edits
// the running sender's script between the two connects.
struct MethodCase
{
    const char* name;
    std::function<void(SenderScript&)> offer;
    std::function<void(SenderScript&)> refuse;
    std::string authenticatorId;
    std::string reconnectInfo;
    // A reference is enough, because type_info objects live until the program ends.
    const std::type_info& kind;
};

// Found by GoogleTest through the argument's namespace, so a failure shows the row's name instead
// of raw bytes.
void PrintTo(const MethodCase& c, std::ostream* out)
{
    *out << c.name;
}

class SenderMethodTest : public SenderLogonTest, public ::testing::WithParamInterface<MethodCase>
{
};

// Connects twice to the same sender with the same arguments. Only the sender's script differs, so
// the second result comes from the refusal alone.
TEST_P(SenderMethodTest, logs_on_when_the_sender_accepts_and_fails_when_it_refuses)
{
    const MethodCase& c = GetParam();
    SenderScript script = account();
    c.offer(script);
    start(script);
    // One answer for each of the two connects. Methods that do not prompt for credentials leave
    // the queue alone.
    user.credentials = {{true, "LAB\\alice", "s3cret-pw"}, {true, "LAB\\alice", "s3cret-pw"}};

    std::string kind;
    const LogonOutcome accepted = connect(c.authenticatorId, c.reconnectInfo, &kind);
    EXPECT_EQ(accepted, outcome("proxy"));
    EXPECT_EQ(kind, c.kind.name());
    // Fatal on purpose, since the next line dereferences the proxy.
    ASSERT_TRUE(accepted.proxy);
    // The proxy must belong to the receiver's communicator, so that later calls use the receiver's
    // own connections.
    EXPECT_EQ(accepted.proxy->ice_getCommunicator(), receiverCommunicator.get());
    EXPECT_THAT(sender.log().operations(), Contains("Security.Authorize"));

    sender.updateScript(c.refuse);
    EXPECT_EQ(connect(c.authenticatorId, c.reconnectInfo), outcome("NotAuthenticated", LogonDenied));
}

// Several rows offer two methods to pin down the factory's choice. UserDomainPassword wins over a
// PamLogon listed before it, and Anonymous wins over a UserDomainPassword listed before it, so
// list order does not decide. The kind is compared exactly, so a derived context would fail the
// rows that name the base class.
INSTANTIATE_TEST_SUITE_P(
    Methods, SenderMethodTest,
    ::testing::Values(
        MethodCase{"UserDomainPassword", [](SenderScript& s) { s.methods = {PamLogon, UserDomainPassword}; },
                   [](SenderScript& s) { s.password = "another-pw"; }, "", "", typeid(ReceiverSecurityContext)},
        MethodCase{"PromptedLogon", [](SenderScript& s) { s.methods = {PromptedLogon, PamLogon}; },
                   [](SenderScript& s) { s.password = "another-pw"; }, "", "", typeid(ReceiverSecurityContext)},
        MethodCase{"Anonymous", [](SenderScript& s) { s.methods = {UserDomainPassword, Anonymous}; },
                   [](SenderScript& s) { s.statusOverrides["authenticateAnonymous"] = LogonDenied; }, "", "",
                   typeid(AnonymousReceiverSecurityContext)},
        MethodCase{"AuthenticatorPlugin",
                   [](SenderScript& s) {
                       s.methods = {UserDomainPassword, AuthenticatorPlugin};
                       s.authenticatorPlugins = {"otp"};
                       // This row expects the whole name as the user types it, not the user and
                       // domain apart.
                       s.user = "LAB\\alice";
                   },
                   [](SenderScript& s) { s.password = "another-pw"; }, "otp", "",
                   typeid(AuthPluginReceiverSecurityContext)},
        MethodCase{"ReconnectInfo", [](SenderScript& s) { s.reconnectInfo = "resume-42"; },
                   [](SenderScript& s) { s.reconnectInfo = "resume-43"; }, "", "resume-42",
                   typeid(ReconnectReceiverSecurityContext)},
        MethodCase{"Pam",
                   [](SenderScript& s) {
                       s.methods = {PamLogon};
                       // Each round pairs the messages sent with the answers expected, in the same
                       // order. The refusal changes the expected password to another-pw, which the
                       // fixture's s3cret-pw no longer matches.
                       s.pamConversation = {{{kLogin, kPassword}, {"alice", "s3cret-pw"}},
                                            {{kWarning, kWelcome}, {}}};
                   },
                   [](SenderScript& s) { s.pamConversation[0].expected = {"alice", "another-pw"}; }, "", "",
                   typeid(PamReceiverSecurityContext)}),
    [](const ::testing::TestParamInfo<MethodCase>& info) { return std::string(info.param.name); });

// No credentials are queued, and the search for "prompt:" covers both the credentials prompt and
// the new password prompt. A single OpenContext call shows that the logon did not need a second
// context.
TEST_F(SenderLogonTest, global_credentials_log_on_silently_in_one_context)
{
    SenderScript script = account();
    script.methods = {UserDomainPassword};
    start(script);
    ReceiverSecurityContext::setGlobalUsernamePassword("LAB", "alice", "s3cret-pw");
    EXPECT_EQ(connect(), outcome("proxy"));
    EXPECT_THAT(user.events(), Not(Contains(HasSubstr("prompt:"))));
    EXPECT_EQ(sender.log().calls("Security.OpenContext").size(), 1u);
}

TEST_F(SenderLogonTest, expired_password_is_changed_at_the_senders_demand_and_the_new_one_logs_on)
{
    SenderScript script = account();
    script.methods = {UserDomainPassword};
    script.passwordChangeRequired = true;
    start(script);
    user.credentials = {{true, "LAB\\alice", "s3cret-pw"}};
    // The first entry is turned down as too short, which raises the notice checked below, and the
    // second is accepted. The empty user keeps the name already offered.
    user.newPasswords = {{true, "", "short"}, {true, "", "fresh-pw-1"}};

    EXPECT_EQ(connect(), outcome("proxy"));
    EXPECT_THAT(user.events(), Contains("notice:PasswordChangeRequired"));
    EXPECT_THAT(user.events(), Contains("notice:NewPasswordTooShort"));
    // The sender writes the change back to its script, so the test reads the stored password
    // there.
    EXPECT_EQ(sender.script().password, "fresh-pw-1");
    EXPECT_FALSE(sender.script().passwordChangeRequired);
}

TEST_F(SenderLogonTest, security_failures_reach_the_caller_with_the_senders_status)
{
    SenderScript script = account();
    script.methods = {Anonymous};
    // The anonymous logon itself passes and the failure comes one step later, hence NotAuthorized
    // and not NotAuthenticated.
    script.statusOverrides["Authorize"] = Failure5;
    start(script);
    EXPECT_EQ(connect(), outcome("NotAuthorized", Failure5));

    // Assigning the whole map also drops the Authorize override, so only OpenContext fails now.
    sender.updateScript([](SenderScript& s) { s.statusOverrides = {{"OpenContext", RaskConsoleEnabled}}; });
    EXPECT_EQ(connect(), outcome("BadSenderSecurityContext", RaskConsoleEnabled));

    // An authenticator the sender does not list gives a null context. connect returns before the
    // logon starts, so the OpenContext override still in place plays no part.
    EXPECT_EQ(connect("not-offered"), outcome("no context"));
}

} // namespace
} // namespace SecurityTest
