// The security service of the test sender, driven with plain Ice proxies: every
// logon method with good and refused credentials, then authorisation and a pushed
// frame; the password change; scripted statuses; operations an older sender lacks.

#include "RecordingReceiver.h"

#include "TestPattern.h"
#include "TestSender.h"

#include <ISenderIntf.h>

#include <Ice/LocalException.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using PeerTest::ReceiverClient;
using TestPeer::SenderScript;
using TestPeer::TestSender;

// The Pam case scripts these messages on the sender, and LogonPam expects the same ones at the
// receiver.
const Receiver::PamMessage kLogin{Receiver::PamMessagePromptEchoOn, "login:"};
const Receiver::PamMessage kPassword{Receiver::PamMessagePromptEchoOff, "Password:"};
const Receiver::PamMessage kWelcome{Receiver::PamMessageTextInfo, "Welcome"};

// A small desktop with three RAW bands (64, 64 and 22 rows).
SenderScript smallDesktop()
{
    SenderScript script;
    script.width = 100;
    script.height = 150;
    // The logon calls in kLogons spell out these three values themselves, so a change here must be
    // made there too.
    script.user = "alice";
    script.domain = "LAB";
    script.password = "s3cret-pw";
    return script;
}

// One row of the logon table. A test starts from smallDesktop, applies offer and, for the denied
// run, refuse, then opens a context and calls logon. Since refuse changes the sender's side, the
// same logon call serves both the accepted and the denied run.
struct LogonCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // characters GoogleTest accepts there.
    const char* name;
    std::string authenticator;                        // OpenContext2 with it when set
    std::function<void(SenderScript&)> offer;         // what the sender offers
    std::function<void(SenderScript&)> refuse;        // the change that makes the logon fail
    std::function<SecurityNS::SecurityStatus(ReceiverClient&)> logon;
};

// The order matters: LogonPam picks the Pam row by index 4. A row is refused by a mismatch between
// the two sides, such as resume-43 on the sender against resume-42 from the client; Anonymous has
// no credentials to mismatch, so its refusal takes the method off the offer.
const LogonCase kLogons[] = {
    {"UserDomainPassword", "", [](SenderScript& s) { s.methods = {SecurityNS::UserDomainPassword}; },
     [](SenderScript& s) { s.password = "another-pw"; },
     [](ReceiverClient& c) {
         return c.security()->AuthenticateUserDomainPassword(c.contextId(), "alice", "LAB", "s3cret-pw");
     }},
    {"AuthenticatorPlugin", "otp",
     [](SenderScript& s) {
         // This logon call has no domain argument, so the script's user becomes the full LAB\alice
         // that the client sends as one name.
         s.methods = {SecurityNS::AuthenticatorPlugin};
         s.authenticatorPlugins = {"otp"};
         s.user = "LAB\\alice";
     },
     [](SenderScript& s) { s.password = "another-pw"; },
     [](ReceiverClient& c) {
         return c.security()->authenticateUserNamePassword(c.contextId(), "LAB\\alice", "s3cret-pw");
     }},
    {"Anonymous", "", [](SenderScript& s) { s.methods = {SecurityNS::Anonymous}; },
     [](SenderScript& s) { s.methods = {SecurityNS::UserDomainPassword}; },
     [](ReceiverClient& c) { return c.security()->authenticateAnonymous(c.contextId()); }},
    {"ReconnectInfo", "", [](SenderScript& s) { s.reconnectInfo = "resume-42"; },
     [](SenderScript& s) { s.reconnectInfo = "resume-43"; },
     [](ReceiverClient& c) { return c.security()->AuthenticateUsingReconnectInfo(c.contextId(), "resume-42"); }},
    {"Pam", "",
     [](SenderScript& s) {
         s.methods = {SecurityNS::PamLogon};
         // Two rounds: the first shows both prompts and expects the two answers in prompt order,
         // the second only shows a text and expects none.
         s.pamConversation = {{{kLogin, kPassword}, {"alice", "s3cret-pw"}}, {{kWelcome}, {}}};
     },
     [](SenderScript& s) { s.pamConversation[0].expected = {"alice", "another-pw"}; },
     [](ReceiverClient& c) {
         // The answers must be set first: the status returned by authenticatePam depends on them,
         // so the sender collects them from the receiver's servant before that call returns.
         c.servant().setPamAnswers({{"login:", "alice"}, {"Password:", "s3cret-pw"}});
         return c.security()->authenticatePam(c.contextId(), c.receiverId());
     }},
};

// Holds no state of its own; it only hands a table row to the two tests below, which run once per
// row.
class Logon : public ::testing::TestWithParam<LogonCase>
{
};

TEST_P(Logon, logs_in_authorises_and_receives_a_pushed_raw_frame)
{
    // The script is complete before the sender is built from it.
    SenderScript script = smallDesktop();
    GetParam().offer(script);
    TestSender sender(TestPeer::SenderOptions(), script);
    sender.start();
    ReceiverClient client(sender.securityProxyString());

    ASSERT_EQ(SecurityNS::Success, client.open(GetParam().authenticator));
    ASSERT_EQ(SecurityNS::Success, GetParam().logon(client));
    Sender::ISenderIntfPrx main;
    ASSERT_EQ(SecurityNS::Success, client.authorize(main));
    ASSERT_TRUE(main);
    // authorize has filled in the proxy; the checked cast calls the sender through it, which shows
    // that an object of this type answers there.
    EXPECT_TRUE(Sender::ISenderIntfPrx::checkedCast(main));

    // The push needs a receiver on the sender's side, so the test waits until the sender has one.
    ASSERT_TRUE(sender.receiver().waitForReceiver());
    sender.pushPatternFrame();
    ASSERT_TRUE(client.servant().waitForFrames(1));
    const PeerTest::RecordedFrame frame = client.servant().frames().at(0);
    ASSERT_EQ(3u, frame.updates.size());
    EXPECT_EQ(3, frame.updateCount);
    // Follows the expected upper edge: 0, 64, 128 and finally 150. Each band must start where the
    // one before it ended, so a gap, an overlap or a wrong order fails here.
    int top = 0;
    for (const PeerTest::RecordedFrame::Update& band : frame.updates) {
        EXPECT_EQ("putImageUpdate", band.operation);
        EXPECT_EQ(ZyrCodec::CodecRaw, band.codec);
        EXPECT_EQ(0, band.x);
        EXPECT_EQ(top, band.y);
        EXPECT_EQ(100, band.width);
        // The expected pixels are generated again for the band's own rectangle. The script names
        // no pattern, so this also relies on bars being what the sender draws by default.
        EXPECT_EQ(TestPeer::TestPattern::raw("bars", 0, top, 100, band.height, 0), band.data);
        top += band.height;
    }
    EXPECT_EQ(150, top);
}

TEST_P(Logon, refused_credentials_are_denied_and_not_authorised)
{
    SenderScript script = smallDesktop();
    GetParam().offer(script);
    // Must follow offer: the Pam row edits pamConversation[0], which offer creates, and in the
    // Anonymous and ReconnectInfo rows offer would overwrite the change.
    GetParam().refuse(script);
    TestSender sender(TestPeer::SenderOptions(), script);
    sender.start();
    ReceiverClient client(sender.securityProxyString());

    // Opening the context still succeeds; the refusal comes only with the logon.
    ASSERT_EQ(SecurityNS::Success, client.open(GetParam().authenticator));
    EXPECT_EQ(SecurityNS::LogonDenied, GetParam().logon(client));
    Sender::ISenderIntfPrx main;
    // Any status but Success will do, as the point is only that a denied logon gives no access.
    EXPECT_NE(SecurityNS::Success, client.authorize(main));
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, Logon, ::testing::ValuesIn(kLogons),
                         [](const ::testing::TestParamInfo<LogonCase>& info) { return info.param.name; });

TEST(LogonPam, conversation_reaches_the_receiver_in_rounds_and_its_answers_are_checked)
{
    SenderScript script = smallDesktop();
    // Index 4 is the Pam row of kLogons.
    kLogons[4].offer(script);
    TestSender sender(TestPeer::SenderOptions(), script);
    sender.start();
    ReceiverClient client(sender.securityProxyString());
    ASSERT_EQ(SecurityNS::Success, client.open());
    ASSERT_EQ(SecurityNS::Success, kLogons[4].logon(client));

    const auto rounds = client.servant().pamRequests();
    // One recorded entry per round, not per message: the two prompts arrive together, and the
    // welcome text arrives separately although it asks for nothing.
    ASSERT_EQ(2u, rounds.size());
    EXPECT_EQ(Receiver::PamMessageSequence({kLogin, kPassword}), rounds[0]);
    EXPECT_EQ(Receiver::PamMessageSequence({kWelcome}), rounds[1]);
}

TEST(LogonPasswordChange, expired_password_is_changed_then_the_new_one_logs_in)
{
    SenderScript script = smallDesktop();
    script.methods = {SecurityNS::UserDomainPassword};
    script.passwordChangeRequired = true;
    // The limit lies between the new passwords tried below: short has 5 characters, brand-new-pw
    // has 12.
    script.minPasswordLength = 8;
    TestSender sender(TestPeer::SenderOptions(), script);
    sender.start();
    ReceiverClient client(sender.securityProxyString());
    const auto security = client.security();
    ASSERT_EQ(SecurityNS::Success, client.open());
    const std::string& id = client.contextId();

    // Even the right password does not log in while a change is due.
    EXPECT_EQ(SecurityNS::PasswordChangeRequired,
              security->AuthenticateUserDomainPassword(id, "alice", "LAB", "s3cret-pw"));
    // Each refused change has a single fault, so the status shows which check answered: here the
    // old password is right and the new one too short, in the next call the new one is long enough
    // and the old one wrong.
    EXPECT_EQ(SecurityNS::NewPasswordTooShort, security->changePassword(id, "alice", "LAB", "s3cret-pw", "short"));
    EXPECT_EQ(SecurityNS::OldPasswordInvalid,
              security->changePassword(id, "alice", "LAB", "not-the-old-one", "brand-new-pw"));
    EXPECT_EQ(SecurityNS::Success, security->changePassword(id, "alice", "LAB", "s3cret-pw", "brand-new-pw"));
    // The change takes effect at once and in the same context: the old password is now denied, and
    // the new one logs in without a further demand to change it.
    EXPECT_EQ(SecurityNS::LogonDenied, security->AuthenticateUserDomainPassword(id, "alice", "LAB", "s3cret-pw"));
    EXPECT_EQ(SecurityNS::Success, security->AuthenticateUserDomainPassword(id, "alice", "LAB", "brand-new-pw"));
    Sender::ISenderIntfPrx main;
    EXPECT_EQ(SecurityNS::Success, client.authorize(main));

    // Passwords never reach the call log.
    for (const TestPeer::RecordedCall& call : sender.log().calls()) {
        EXPECT_EQ(std::string::npos, call.arguments.find("s3cret-pw")) << call.operation;
        EXPECT_EQ(std::string::npos, call.arguments.find("brand-new-pw")) << call.operation;
    }
}

TEST(LogonScript, scripted_statuses_replace_the_computed_ones)
{
    SenderScript script = smallDesktop();
    // Overrides are keyed by operation name. Opening with a plugin goes through OpenContext2 and
    // gets this status, while the plain open further down does not and succeeds.
    script.statusOverrides["OpenContext2"] = SecurityNS::RaskConsoleEnabled;
    script.statusOverrides["Authorize"] = SecurityNS::Failure3;
    TestSender sender(TestPeer::SenderOptions(), script);
    sender.start();
    ReceiverClient client(sender.securityProxyString());

    EXPECT_EQ(SecurityNS::RaskConsoleEnabled, client.open("otp"));
    ASSERT_EQ(SecurityNS::Success, client.open());
    // The script sets no methods, so this relies on the sender offering anonymous logon by
    // default.
    ASSERT_EQ(SecurityNS::Success, client.security()->authenticateAnonymous(client.contextId()));
    Sender::ISenderIntfPrx main;
    // A refusal still carries a proxy; the receiver must not use it.
    EXPECT_EQ(SecurityNS::Failure3, client.authorize(main));
    EXPECT_TRUE(main);
    EXPECT_EQ(SecurityNS::Success, client.security()->CloseContext(client.contextId()));
    // The first close used up the context, so a second one with the same id fails.
    EXPECT_EQ(SecurityNS::Failure2, client.security()->CloseContext(client.contextId()));
}

TEST(LogonScript, plugin_list_and_unknown_plugin)
{
    SenderScript script = smallDesktop();
    script.authenticatorPlugins = {"otp", "card"};
    TestSender sender(TestPeer::SenderOptions(), script);
    sender.start();
    ReceiverClient client(sender.securityProxyString());
    Ice::StringSeq plugins;
    client.security()->getAvailableAuthenticatorPlugins(plugins);
    // The list must come back complete and in the scripted order.
    EXPECT_EQ(script.authenticatorPlugins, plugins);
    // Plugin names are matched with their letter case: OTP is not otp.
    EXPECT_EQ(SecurityNS::Failure2, client.open("OTP"));
    EXPECT_EQ(SecurityNS::Success, client.open("card"));
}

TEST(LogonScript, each_sender_instance_has_its_own_id)
{
    // Both senders run at the same time, so the ids are compared between live instances.
    TestSender first;
    TestSender second;
    first.start();
    second.start();
    ReceiverClient a(first.securityProxyString());
    ReceiverClient b(second.securityProxyString());
    const std::string idA = a.security()->getId();
    EXPECT_FALSE(idA.empty());
    // Asked twice, because the id must also stay the same for as long as the instance runs.
    EXPECT_EQ(idA, a.security()->getId());
    EXPECT_NE(idA, b.security()->getId());
}

TEST(OlderSender, listed_operations_answer_operation_not_exist_and_the_rest_work)
{
    SenderScript script;
    // One flat list of names covers several interfaces: the first three belong to the security
    // service, the others to the sender, codec and display proxies used below.
    script.missingOperations = {"getId", "OpenContext2", "getAvailableAuthenticatorPlugins", "getLens",
                                "getSupportedCodecs", "setExperienceMode", "isImagePrefetchEnabled"};
    TestSender sender(TestPeer::SenderOptions(), script);
    sender.start();
    ReceiverClient client(sender.securityProxyString());
    const auto security = client.security();

    EXPECT_THROW(security->getId(), Ice::OperationNotExistException);
    std::string id;
    EXPECT_THROW(security->OpenContext2("otp", id), Ice::OperationNotExistException);
    Ice::StringSeq plugins;
    EXPECT_THROW(security->getAvailableAuthenticatorPlugins(plugins), Ice::OperationNotExistException);

    // Opening without a plugin does not need the missing OpenContext2, so a logon to such a sender
    // still works.
    ASSERT_EQ(SecurityNS::Success, client.open());
    ASSERT_EQ(SecurityNS::Success, security->authenticateAnonymous(client.contextId()));
    Sender::ISenderIntfPrx main;
    ASSERT_EQ(SecurityNS::Success, client.authorize(main));
    EXPECT_THROW(main->getLens(), Ice::OperationNotExistException);
    EXPECT_THROW(main->getCodecIntf()->getSupportedCodecs(), Ice::OperationNotExistException);
    const auto display = main->getDisplayIntf();
    EXPECT_THROW(display->setExperienceMode(Sender::AdjustImageQuality), Ice::OperationNotExistException);
    EXPECT_THROW(display->isImagePrefetchEnabled(), Ice::OperationNotExistException);
    // The same display object that refused two operations still answers this one: operations go
    // missing one by one, not with their whole object.
    EXPECT_TRUE(display->getDisplayProperties());
    // A call to a missing operation is still logged, under its name with the prefix Missing.
    EXPECT_EQ(1u, sender.log().count("Missing.getLens"));
}

} // namespace
