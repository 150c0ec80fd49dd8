#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace TestSupport {

// Ends the test program with a failure, naming what, when it is still alive
// after limit: for a step that, when it goes wrong, waits for the very thread it
// runs on and would otherwise hang the test. Disarmed when it goes.
class HangWatch final
{
public:
    HangWatch(std::string what, std::chrono::seconds limit = std::chrono::seconds(60));
    ~HangWatch();
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_disarmed;
    bool m_done = false;
    std::thread m_watch;
};

} // namespace TestSupport
