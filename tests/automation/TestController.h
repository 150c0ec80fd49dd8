#pragma once

#include "TestCommunicator.h"

#include <IceTralvicTypeInfo.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace AutomationTest {

// What a controlling program received, one line per callback in arrival order:
// "OnConnecting", "OnConnectFailed 6", "OnDisconnect 4", "OnPromptUsernamePassword",
// "OnPromptPamResponse 2 Password:", "OnExit"; tests may add lines of their own
// (such as "Connect returned") to check an order. Thread-safe.
class EventLog final
{
public:
    void add(const std::string& line);
    std::vector<std::string> lines() const;
    int count(const std::string& line) const;
    // Waits until line has arrived at least n times; false on time-out.
    bool waitFor(const std::string& line, int n = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

// How the controlling program answers a session's prompts. While held, a prompt
// waits (as a program waits for its user to fill in its own dialog) until release.
class PromptAnswers final
{
public:
    bool ok = true;
    std::string user;
    std::string password;
    std::string pamResponse;                         // for any PAM message not listed below
    std::map<std::string, std::string> pamResponses; // by PAM message text

    void hold();
    void release();
    // Blocks while held. Any thread.
    void waitUntilReleased();

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
};

// A controlling program's side of the automation interface: a communicator of its
// own (over SSL with anonymous Diffie-Hellman as the receiver's endpoint, or tcp),
// and the two event interfaces served on loopback by two threads, so that a
// callback is answered while one of its own calls to the receiver waits.
class TestController final
{
public:
    explicit TestController(TestSupport::Transport transport = TestSupport::Transport::Ssl);
    ~TestController();
    TestController(const TestController&) = delete;
    TestController& operator=(const TestController&) = delete;

    Ice::CommunicatorPtr communicator() const;
    // The application object of the stringified proxy, checked.
    ZyrTralvic::IIceAppPrx app(const std::string& proxy) const;
    // A session event handler that records into log and answers with answers.
    ZyrTralvic::IIceSessionEventsPrx sessionEvents(EventLog& log, const std::shared_ptr<PromptAnswers>& answers);
    ZyrTralvic::IIceAppEventsPrx appEvents(EventLog& log);
    // The program goes away: its communicator is destroyed and every connection
    // closed; the handlers it served are unreachable from then on.
    void disappear();

private:
    std::unique_ptr<TestSupport::TestCommunicator> m_communicator;
    Ice::ObjectAdapterPtr m_adapter;
};

} // namespace AutomationTest
