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

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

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

TEST_F(PamLogonTest, conversation_is_answered_in_order_with_one_answer_per_prompt)
{
    ReceiverSecurityContext::setGlobalUsernamePassword("CORP", "alice", "unused");
    EXPECT_EQ(logon(), outcome("proxy"));
    // The unanswered prompt keeps its place; the unanswered texts add nothing.
    EXPECT_THAT(peers.service->pamAnswers(), ElementsAre(ElementsAre("alice", "pw"), ElementsAre("")));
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

// A user who answers nothing until the test lets them, then every prompt with
// "re: " and its text; counts how many prompts are open at once.
class HeldUser final : public IPamResponder
{
public:
    void getPamResponse(const PamMessage& message, std::string& response) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_asked.push_back(message.message);
        m_mostOpen = std::max(m_mostOpen, ++m_open);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        --m_open;
        response = "re: " + message.message;
    }
    bool waitAsked(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_asked.size() >= count; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    std::vector<std::string> asked()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }
    int mostOpen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mostOpen;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_asked;
    int m_open = 0;
    int m_mostOpen = 0;
    bool m_released = false;
};

// The threads of this process.
std::size_t threadCount()
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(PamConversationTest, requests_during_the_logon_wait_their_turn_on_the_logons_one_thread)
{
    HeldUser user;
    LoopbackPeers peers(TestSupport::Transport::Tcp, user);
    SettingsOverride settings(15000, false);
    const PamMessage password = message(Receiver::PamMessagePromptEchoOff, "Password:");
    const PamMessage token = message(Receiver::PamMessagePromptEchoOn, "Token:");
    peers.service->pamBatches = {{password}, {token}};
    LogonOutcome result;
    std::thread connect([&] {
        PamReceiverSecurityContext context("pam.example", peers.security);
        result = runLogon(context, peers.receiver);
    });
    ASSERT_TRUE(user.waitAsked(1)); // the logon is outstanding, its first prompt open

    // More requests of the sender, on the connection of the first. The answer to
    // the question after them comes once the receiver has dispatched them all.
    const std::size_t before = threadCount();
    const std::size_t extra = 8;
    std::vector<Ice::AsyncResultPtr> calls;
    for (std::size_t i = 0; i < extra; ++i)
        calls.push_back(peers.service->pamCallbackBase->begin_getPamResponse(
            {message(Receiver::PamMessagePromptEchoOn, "extra " + std::to_string(i))}));
    std::string host;
    peers.service->pamCallbackBase->getHostName(host);
    EXPECT_LT(threadCount(), before + extra); // no thread of their own
    EXPECT_EQ(user.asked().size(), 1u);

    user.release();
    for (std::size_t i = 0; i < extra; ++i) {
        Ice::StringSeq answers;
        peers.service->pamCallbackBase->end_getPamResponse(answers, calls[i]);
        EXPECT_EQ(answers, Ice::StringSeq{"re: extra " + std::to_string(i)});
    }
    connect.join();
    EXPECT_EQ(result, outcome("proxy"));
    // In arrival order, one at a time; the sender's next batch came after them.
    std::vector<std::string> expected{"Password:"};
    for (std::size_t i = 0; i < extra; ++i)
        expected.push_back("extra " + std::to_string(i));
    expected.push_back("Token:");
    EXPECT_EQ(user.asked(), expected);
    EXPECT_EQ(user.mostOpen(), 1);
    EXPECT_THAT(peers.service->pamAnswers(), ElementsAre(ElementsAre("re: Password:"), ElementsAre("re: Token:")));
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
