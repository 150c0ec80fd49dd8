// The factory's choice of context kind, and the anonymous, reconnect and plug-in
// logons against a scripted sender on loopback.
#include "AnonymousReceiverSecurityContext.h"
#include "AuthPluginReceiverSecurityContext.h"
#include "LogCapture.h"
#include "LogonOutcome.h"
#include "PamReceiverSecurityContext.h"
#include "ReceiverSecurityContextFactory.h"
#include "ReconnectReceiverSecurityContext.h"
#include "SecurityTestPeers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <array>
#include <thread>

namespace SecurityTest {
namespace {

using namespace SecurityNS;
using ::testing::ElementsAre;

// Names the concrete class by trying the casts in turn. "Base" means that none of the four
// matched, so null is handled first: its casts would fail as well and it would pass for "Base".
std::string kindOf(const ReceiverSecurityContext* context)
{
    if (!context)
        return "null";
    if (dynamic_cast<const AnonymousReceiverSecurityContext*>(context))
        return "Anonymous";
    if (dynamic_cast<const ReconnectReceiverSecurityContext*>(context))
        return "Reconnect";
    if (dynamic_cast<const AuthPluginReceiverSecurityContext*>(context))
        return "AuthPlugin";
    if (dynamic_cast<const PamReceiverSecurityContext*>(context))
        return "Pam";
    return "Base";
}

// One call of the factory: what the sender offers, the authenticator and reconnect information
// given, and the name kindOf should return.
struct FactoryCase
{
    AuthenticationMethods methods;
    std::string authenticatorId;
    std::string reconnectInfo;
    std::string expected;
};

TEST(ContextFactoryTest, chooses_the_kind_from_the_offer_the_authenticator_and_reconnect_information)
{
    // Reconnect information wins over everything, even an empty offer. An authenticator needs
    // AuthenticatorPlugin in the offer, and without it the result is null although Anonymous is
    // there. With neither given, Anonymous wins over a password, PAM is chosen when offered alone,
    // and a mix with a password or prompted logon gives the base class.
    const std::vector<FactoryCase> cases = {
        {{PromptedLogon}, "plugin", "info", "Reconnect"},
        {{UserDomainPassword, AuthenticatorPlugin}, "plugin", "", "AuthPlugin"},
        {{Anonymous, UserDomainPassword}, "plugin", "", "null"},
        {{UserDomainPassword, Anonymous}, "", "", "Anonymous"},
        {{PamLogon, UserDomainPassword}, "", "", "Base"},
        {{PamLogon}, "", "", "Pam"},
        {{PamLogon2}, "", "", "Pam"},
        {{AuthenticatorPlugin}, "", "", "Pam"},
        {{PromptedLogon}, "", "", "Base"},
        {{PromptedLogon, PamLogon}, "", "", "Base"},
        {{}, "", "", "null"},
        {{}, "", "info", "Reconnect"},
    };
    ReceiverSecurityContextFactory* factory = ReceiverSecurityContextFactory::Instance();
    ASSERT_EQ(factory, ReceiverSecurityContextFactory::Instance());
    for (const FactoryCase& c : cases) {
        // The factory gets copies, so the message below prints what the case gave, whatever the
        // call does with its strings.
        std::string id = c.authenticatorId;
        std::string info = c.reconnectInfo;
        // The caller owns the context, and it may be null. No security proxy is needed, as only
        // the kind is looked at and no logon is run.
        std::unique_ptr<ReceiverSecurityContext> context(
            factory->createReceiverSecurityContext(c.methods, nullptr, "host", id, info));
        EXPECT_EQ(kindOf(context.get()), c.expected)
            << "methods " << ::testing::PrintToString(c.methods) << " id '" << c.authenticatorId << "' info '"
            << c.reconnectInfo << "'";
    }
}

TEST(ContextFactoryTest, instance_is_one_object_for_every_thread)
{
    // Sized before the threads start and never resized, with one element for each thread, so the
    // writes need no lock. They are read only after all the joins.
    std::vector<ReceiverSecurityContextFactory*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = ReceiverSecurityContextFactory::Instance(); });
    for (std::thread& thread : threads)
        thread.join();
    for (ReceiverSecurityContextFactory* factory : seen)
        EXPECT_EQ(factory, seen.front());
}

TEST(UserEntryTest, splits_at_the_first_backslash_and_joins_back)
{
    const ReceiverSecurityContext context("host", nullptr);
    // Each case is the entry, its domain and its user. Only the first backslash splits, so a\b\c
    // gives a and b\c. Without one the whole entry is the user, and an @ does not split it.
    const std::vector<std::array<std::string, 3>> cases = {
        {"D\\u", "D", "u"}, {"u", "", "u"},         {"a\\b\\c", "a", "b\\c"}, {"\\u", "", "u"},
        {"d\\", "d", ""},   {"", "", ""},           {"u@dom", "", "u@dom"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(context.extractDomainName(c[0]), c[1]) << c[0];
        EXPECT_EQ(context.extractUserName(c[0]), c[2]) << c[0];
    }
    EXPECT_EQ(context.constructDomainUserString("", "u"), "u");
    EXPECT_EQ(context.constructDomainUserString("d", "u"), "d\\u");
}

class ContextKindsTest : public ::testing::Test
{
protected:
    // The global user name and password are static and outlive a context, so they are cleared here
    // to keep one test from affecting the next.
    ~ContextKindsTest() override { ReceiverSecurityContext::disableGlobalUsernamePassword(); }

    // Takes ownership of the context and runs one full logon. The user is bound first, so that the
    // context's questions reach the script from the start.
    LogonOutcome logon(ReceiverSecurityContext* raw)
    {
        std::unique_ptr<ReceiverSecurityContext> context(raw);
        user.bind(*context);
        return runLogon(*context, peers.receiver);
    }

    // Declared before peers, which is built with it, so it also outlives them.
    ScriptedUser user;
    LoopbackPeers peers{TestSupport::Transport::Tcp, user};
    SettingsOverride settings{15000, false};
};

TEST_F(ContextKindsTest, anonymous_logon_never_prompts_and_reports_refusal)
{
    EXPECT_EQ(logon(new AnonymousReceiverSecurityContext("h", peers.security)), outcome("proxy"));
    // A logon opens two contexts. The first is only registered and closed again, and the
    // authentication runs in the second, which is closed after Authorize.
    EXPECT_THAT(peers.service->callNames(),
                ElementsAre("OpenContext", "registerReceiver", "CloseContext", "OpenContext", "registerReceiver",
                            "authenticateAnonymous", "enableStaticPort", "Authorize", "CloseContext"));

    // The capture starts after the successful logon, so the message searched for can only come
    // from the refused one.
    TestSupport::LogCapture log;
    peers.service->loginStatus = {LogonDenied};
    EXPECT_EQ(logon(new AnonymousReceiverSecurityContext("h", peers.security)),
              outcome("NotAuthenticated", LogonDenied));
    EXPECT_TRUE(log.contains("AnonymousReceiverSecurityContext::authenticateFirst: Authentication denied."));
    // The events cover both logons, so neither the accepted nor the refused one may have asked the
    // user anything.
    EXPECT_THAT(user.events(), ::testing::Each(::testing::Not(::testing::StartsWith("prompt:"))));
}

TEST_F(ContextKindsTest, reconnect_logon_presents_the_information_and_maps_ice_failures_to_refusal)
{
    EXPECT_EQ(logon(new ReconnectReceiverSecurityContext("h", peers.security, "reconnect-token")), outcome("proxy"));
    // The information goes to ctx2, the second context opened, and is passed on unchanged.
    EXPECT_THAT(peers.service->calls(), ::testing::Contains("AuthenticateUsingReconnectInfo ctx2 reconnect-token"));

    TestSupport::LogCapture log;
    peers.service->reconnectThrows = true;
    // A call that fails with an exception gives the same outcome as a plain refusal. Only the log
    // line tells the two apart.
    EXPECT_EQ(logon(new ReconnectReceiverSecurityContext("h", peers.security, "reconnect-token")),
              outcome("NotAuthenticated", LogonDenied));
    EXPECT_TRUE(log.contains("ReconnectReceiverSecurityContext::authenticateSecond: Ice Exception. "));

    // The exception is switched off first, as the status scripted next would otherwise never be
    // returned.
    peers.service->reconnectThrows = false;
    peers.service->loginStatus = {RaskConsoleEnabled};
    // A status other than a refusal is kept in the outcome and has its own result, not
    // NotAuthenticated.
    EXPECT_EQ(logon(new ReconnectReceiverSecurityContext("h", peers.security, "reconnect-token")),
              outcome("BadSenderSecurityContext", RaskConsoleEnabled));
}

TEST_F(ContextKindsTest, plugin_logon_opens_with_the_authenticator_and_sends_the_name_whole)
{
    user.credentials.push_back({true, "DOM\\dave", "pw"});
    EXPECT_EQ(logon(new AuthPluginReceiverSecurityContext("h", peers.security, "token-auth")), outcome("proxy"));
    // Both contexts are opened with the authenticator's name and register the same callback. The
    // user name is sent as typed, DOM\dave, without being split into domain and user.
    EXPECT_THAT(peers.service->calls(),
                ElementsAre("OpenContext2 token-auth", "registerReceiver ctx1 callback-1", "CloseContext ctx1",
                            "OpenContext2 token-auth", "registerReceiver ctx2 callback-1",
                            "authenticateUserNamePassword ctx2 user=DOM\\dave password=pw", "enableStaticPort ctx2",
                            "Authorize ctx2", "CloseContext ctx2"));
}

TEST_F(ContextKindsTest, plugin_logon_on_a_sender_without_plugins_is_not_authenticated)
{
    TestSupport::LogCapture log;
    // The sender acts as if it lacked OpenContext2, the call a plug-in logon opens with. The
    // outcome is an ordinary refusal, and the log gives the real cause.
    peers.service->openContext2Missing = true;
    EXPECT_EQ(logon(new AuthPluginReceiverSecurityContext("h", peers.security, "token-auth")),
              outcome("NotAuthenticated", LogonDenied));
    EXPECT_TRUE(log.contains("Plugin authentication not supported by Lumo sender."));
}

} // namespace
} // namespace SecurityTest
