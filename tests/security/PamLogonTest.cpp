// The PAM logon and conversation against a scripted sender on loopback, with a
// scripted user answering the prompts.
#include "Exception.h"
#include "LogCapture.h"
#include "LogonOutcome.h"
#include "PamReceiverSecurityContext.h"
#include "PendingPamLogon.h"
#include "SecurityContextBinding.h"
#include "SecurityTestPeers.h"

#include <Ice/LocalException.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace SecurityTest {
namespace {

using namespace SecurityNS;
using ::testing::ElementsAre;
using Receiver::PamMessage;

PamMessage message(Receiver::PamMessageStyle style, const std::string& text)
{
    PamMessage m;
    m.style = style;
    m.message = text;
    return m;
}

class PamLogonTest : public ::testing::Test
{
protected:
    PamLogonTest()
    {
        user.pamAnswer = [](const PamMessage& m) -> std::string {
            if (m.message == "login:")
                return "alice";
            if (m.message == "Password:")
                return "pw";
            return "";
        };
        peers.service->pamBatches = {
            {message(Receiver::PamMessagePromptEchoOn, "login:"), message(Receiver::PamMessagePromptEchoOff, "Password:")},
            {message(Receiver::PamMessageErrorMessage, "bad"), message(Receiver::PamMessageTextInfo, "welcome"),
             message(Receiver::PamMessagePromptEchoOff, "Token:")},
        };
    }
    ~PamLogonTest() override { ReceiverSecurityContext::disableGlobalUsernamePassword(); }

    LogonOutcome logon()
    {
        PamReceiverSecurityContext context("pam.example", peers.security);
        SecurityContextBinding::bind(context, user, &user);
        return runLogon(context, peers.receiver);
    }

    ScriptedUser user;
    LoopbackPeers peers{TestSupport::Transport::Tcp, user};
    SettingsOverride settings{15000, false};
};

TEST_F(PamLogonTest, conversation_is_answered_in_order_with_one_answer_per_message)
{
    ReceiverSecurityContext::setGlobalUsernamePassword("CORP", "alice", "unused");
    EXPECT_EQ(logon(), outcome("proxy"));
    EXPECT_THAT(peers.service->pamAnswers(),
                ElementsAre(ElementsAre("alice", "pw"), ElementsAre("", "", "")));
    EXPECT_THAT(user.events(), ElementsAre("status:Authenticating", "pam:1 login:", "pam:0 Password:", "pam:2 bad",
                                           "pam:3 welcome", "pam:0 Token:", "status:Authenticated",
                                           "status:Authorizing", "status:Authorized"));
    EXPECT_THAT(peers.service->callNames(),
                ElementsAre("OpenContext", "registerReceiver", "CloseContext", "OpenContext", "registerReceiver",
                            "authenticatePam", "enableStaticPort", "Authorize", "CloseContext"));
    EXPECT_EQ(peers.service->calls()[5], "authenticatePam ctx2 callback-1");
}

TEST_F(PamLogonTest, refused_pam_logon_is_not_authenticated)
{
    peers.service->loginStatus = {LogonDenied};
    EXPECT_EQ(logon(), outcome("NotAuthenticated", LogonDenied));
}

TEST_F(PamLogonTest, requests_outside_a_pam_logon_are_refused_without_asking_the_user)
{
    TestSupport::LogCapture log;
    Ice::StringSeq answers{"left over"};
    peers.service->pamCallbackBase->getPamResponse({message(Receiver::PamMessagePromptEchoOff, "Password:")},
                                                   answers);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(user.events().empty());
    EXPECT_TRUE(log.contains("no PAM logon is outstanding"));
}

TEST_F(PamLogonTest, a_request_of_more_messages_than_pam_puts_at_once_is_refused)
{
    peers.service->pamBatches = {Receiver::PamMessageSequence(33, message(Receiver::PamMessageTextInfo, "x"))};
    EXPECT_EQ(logon(), outcome("proxy")); // the scripted sender does not check answers
    EXPECT_THAT(peers.service->pamAnswers(), ElementsAre(Ice::StringSeq()));
    EXPECT_THAT(user.events(), ::testing::Not(::testing::Contains(::testing::StartsWith("pam:"))));
}

// A user who takes a while over each prompt.
class SlowUser final : public IPamResponder
{
public:
    void getPamResponse(const PamMessage&, std::string& response) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        response = "slow";
    }
};

TEST(PendingPamLogonTest, a_long_conversation_outlives_the_idle_limit_while_prompts_are_answered)
{
    SlowUser slow;
    LoopbackPeers peers(TestSupport::Transport::Tcp, slow);
    const PamMessage prompt = message(Receiver::PamMessagePromptEchoOn, "q");
    peers.service->pamBatches = {{prompt, prompt, prompt}, {prompt, prompt, prompt}};
    PendingPamLogon logon(peers.receiver->ice_getIdentity());
    // Six prompts of 120 ms each take far longer than the 200 ms idle limit.
    EXPECT_EQ(logon.authenticate(peers.security, "ctx9", 200), Success);
    EXPECT_THAT(peers.service->pamAnswers(),
                ElementsAre(Ice::StringSeq(3, "slow"), Ice::StringSeq(3, "slow")));
}

TEST(PendingPamLogonTest, a_silent_sender_times_out_after_the_idle_limit_and_a_second_logon_is_refused)
{
    ScriptedUser user;
    LoopbackPeers peers(TestSupport::Transport::Tcp, user);
    peers.service->pamNeverAnswers = true;
    PendingPamLogon logon(peers.receiver->ice_getIdentity());
    EXPECT_THROW({ PendingPamLogon second(peers.receiver->ice_getIdentity()); }, ZyrUtilities::Exception);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(logon.authenticate(peers.security, "ctx9", 200), Ice::InvocationTimeoutException);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
} // namespace SecurityTest
