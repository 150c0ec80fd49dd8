// The PAM logon and conversation against a scripted sender on loopback, with a
// scripted user answering the prompts.
#include "Exception.h"
#include "HangWatch.h"
#include "LogCapture.h"
#include "LogonOutcome.h"
#include "PamReceiverSecurityContext.h"
#include "PendingPamLogon.h"
#include "SecurityTestPeers.h"

#include <Ice/Connection.h>
#include <Ice/LocalException.h>

#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>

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
        user.bind(context);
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

// What a test user was asked, in order, for the test to wait on.
class AskedMessages
{
public:
    bool waitAsked(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_asked.size() >= count; });
    }
    std::vector<std::string> asked()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }

protected:
    // Under m_mutex.
    void recordLocked(const std::string& text)
    {
        m_asked.push_back(text);
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;

private:
    std::vector<std::string> m_asked;
};

// A user who answers nothing until the test lets them, then every prompt with
// "re: " and its text; counts how many prompts are open at once.
class HeldUser final : public IPamResponder, public AskedMessages
{
public:
    void getPamResponse(const PamMessage& message, std::string& response) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        recordLocked(message.message);
        m_mostOpen = std::max(m_mostOpen, ++m_open);
        m_changed.wait(lock, [this] { return m_released; });
        --m_open;
        response = "re: " + message.message;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    int mostOpen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mostOpen;
    }

private:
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

// A PAM logon outstanding on a thread of its own, its first prompt held open by
// the user until the test lets it go, and more requests of the sender on the
// connection of the first.
class HeldLogon : public ::testing::Test
{
protected:
    ~HeldLogon() override
    {
        user.release();
        if (connect.joinable())
            connect.join();
    }

    // Starts the logon with the sender's conversation and waits for its first prompt.
    void start(std::vector<Receiver::PamMessageSequence> batches)
    {
        peers.service->pamBatches = std::move(batches);
        connect = std::thread([this] {
            PamReceiverSecurityContext context("pam.example", peers.security);
            result = runLogon(context, peers.receiver);
        });
        ASSERT_TRUE(user.waitAsked(1));
    }
    // Sends count requests "extra 0", "extra 1", ...; returns once the receiver
    // has dispatched them all (the answer to a question after them came back).
    std::vector<Ice::AsyncResultPtr> sendExtra(std::size_t count)
    {
        std::vector<Ice::AsyncResultPtr> calls;
        for (std::size_t i = 0; i < count; ++i)
            calls.push_back(peers.service->pamCallbackBase->begin_getPamResponse(
                {message(Receiver::PamMessagePromptEchoOn, "extra " + std::to_string(i))}));
        std::string host;
        peers.service->pamCallbackBase->getHostName(host);
        return calls;
    }
    Ice::StringSeq answersOf(const Ice::AsyncResultPtr& call)
    {
        Ice::StringSeq answers;
        peers.service->pamCallbackBase->end_getPamResponse(answers, call);
        return answers;
    }
    static std::vector<std::string> extraTexts(std::size_t count)
    {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < count; ++i)
            texts.push_back("extra " + std::to_string(i));
        return texts;
    }

    HeldUser user;
    LoopbackPeers peers{TestSupport::Transport::Tcp, user};
    SettingsOverride settings{15000, false};
    LogonOutcome result;
    std::thread connect;
};

TEST_F(HeldLogon, requests_during_the_logon_wait_their_turn_on_the_logons_one_thread)
{
    start({{message(Receiver::PamMessagePromptEchoOff, "Password:")},
           {message(Receiver::PamMessagePromptEchoOn, "Token:")}});
    // As many as may wait beside the sender's next batch.
    const std::size_t before = threadCount();
    const std::size_t extra = PendingPamLogon::maxWaitingRequests - 1;
    const std::vector<Ice::AsyncResultPtr> calls = sendExtra(extra);
    EXPECT_LT(threadCount(), before + extra); // no thread of their own
    EXPECT_EQ(user.asked().size(), 1u);

    user.release();
    for (std::size_t i = 0; i < extra; ++i)
        EXPECT_EQ(answersOf(calls[i]), Ice::StringSeq{"re: extra " + std::to_string(i)});
    connect.join();
    EXPECT_EQ(result, outcome("proxy"));
    // In arrival order, one at a time; the sender's next batch came after them.
    std::vector<std::string> expected{"Password:"};
    for (const std::string& text : extraTexts(extra))
        expected.push_back(text);
    expected.push_back("Token:");
    EXPECT_EQ(user.asked(), expected);
    EXPECT_EQ(user.mostOpen(), 1);
    EXPECT_THAT(peers.service->pamAnswers(), ElementsAre(ElementsAre("re: Password:"), ElementsAre("re: Token:")));
}

TEST_F(HeldLogon, requests_beyond_those_that_may_wait_are_answered_at_once_with_nothing)
{
    start({{message(Receiver::PamMessagePromptEchoOff, "Password:")}});
    const std::size_t cap = PendingPamLogon::maxWaitingRequests;
    const std::vector<Ice::AsyncResultPtr> calls = sendExtra(cap + 2);
    // Answered while the user still holds the first prompt.
    std::future<std::vector<Ice::StringSeq>> refused = std::async(std::launch::async, [&] {
        return std::vector<Ice::StringSeq>{answersOf(calls[cap]), answersOf(calls[cap + 1])};
    });
    EXPECT_EQ(refused.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    user.release();
    EXPECT_THAT(refused.get(), ElementsAre(Ice::StringSeq(), Ice::StringSeq()));
    connect.join();
    EXPECT_EQ(result, outcome("proxy"));
    // The waiting ones are answered until the logon ends; the two beyond never.
    EXPECT_THAT(user.asked(), ::testing::Not(::testing::Contains("extra " + std::to_string(cap))));
    EXPECT_THAT(user.asked(), ::testing::Not(::testing::Contains("extra " + std::to_string(cap + 1))));
}

// A sender that never stops asking, answered at once every time: the logon ends
// at the security proxy's time-out (the dialog time-out, here 0, plus 5000 ms).
TEST(PamLogonBound, a_sender_that_keeps_asking_is_cut_off_at_the_security_proxys_time_out)
{
    TestSupport::HangWatch watch("a PAM logon whose sender keeps asking");
    ScriptedUser user;
    user.pamAnswer = [](const PamMessage&) { return std::string("again"); };
    LoopbackPeers peers(TestSupport::Transport::Tcp, user);
    SettingsOverride settings(0, false);
    peers.service->pamBatches = {{message(Receiver::PamMessagePromptEchoOn, "q")}};
    peers.service->pamKeepsAsking = true;
    PamReceiverSecurityContext context("pam.example", peers.security);
    EXPECT_EQ(runLogon(context, peers.receiver), outcome("NotAuthenticated", 0));
    EXPECT_GT(peers.service->pamAnswers().size(), 1u); // it was answered all the while
}

TEST(PendingPamLogonTest, a_second_logon_for_the_same_receiver_object_is_refused)
{
    const Ice::Identity receiverId = Ice::stringToIdentity("callback-1");
    const PendingPamLogon logon(receiverId);
    EXPECT_THROW({ PendingPamLogon second(receiverId); }, ZyrUtilities::Exception);
}

// While it lives no thread can be made in this process: a new thread's stack
// would be larger than any address space.
class NoNewThreads final
{
public:
    NoNewThreads()
    {
        pthread_getattr_default_np(&m_saved);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t(1) << 60);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~NoNewThreads()
    {
        pthread_setattr_default_np(&m_saved);
        pthread_attr_destroy(&m_saved);
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;

private:
    pthread_attr_t m_saved;
};

TEST(PendingPamLogonTest, a_logon_whose_thread_cannot_be_made_leaves_nothing_registered)
{
    const Ice::Identity receiverId = Ice::stringToIdentity("callback-1");
    {
        NoNewThreads noThreads;
        EXPECT_THROW({ PendingPamLogon logon(receiverId); }, std::system_error);
    }
    EXPECT_NO_THROW({ PendingPamLogon again(receiverId); });
}

// A user who keeps each prompt open until the thread that asks is asked to
// interrupt, as the hand-over of a prompt to the GUI thread does.
class PatientUser final : public IPamResponder, public AskedMessages
{
public:
    void getPamResponse(const PamMessage& message, std::string&) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            recordLocked(message.message);
        }
        while (!QThread::currentThread()->isInterruptionRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

// The connection to the sender is cut (as the stop of the connect thread cuts
// it) while the first of two prompts is open: the logon ends at once as not
// authenticated, the open prompt is given up, and nobody is asked any more.
TEST(PamLogonEnd, a_cut_connection_ends_the_logon_and_gives_up_its_open_prompt)
{
    TestSupport::HangWatch watch("a PAM logon whose connection was cut");
    PatientUser user;
    LoopbackPeers peers(TestSupport::Transport::Tcp, user);
    // Prompts that stay open for ten minutes: the logon's own bound ends nothing here.
    SettingsOverride settings(600000, false);
    peers.service->pamBatches = {
        {message(Receiver::PamMessagePromptEchoOn, "login:"), message(Receiver::PamMessagePromptEchoOff, "Password:")}};
    PamReceiverSecurityContext context("pam.example", peers.security);
    LogonOutcome result;
    std::thread connect([&] { result = runLogon(context, peers.receiver); });
    ASSERT_TRUE(user.waitAsked(1));
    context.securityProxy()->ice_getCachedConnection()->close(Ice::ConnectionCloseForcefully);
    connect.join();
    EXPECT_EQ(result, outcome("NotAuthenticated", 0));
    EXPECT_EQ(user.asked(), std::vector<std::string>{"login:"});
}

} // namespace
} // namespace SecurityTest
