/*
 * Starts a thread that ends the whole process unless the destructor sets m_done within the limit.
 */
#include "HangWatch.h"

#include <cstdio>
#include <cstdlib>

namespace TestSupport {

HangWatch::HangWatch(std::string what, std::chrono::seconds limit) : m_what(std::move(what))
{
    m_watch = std::thread([this, limit] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a destructor that ran before the wait began, as well as spurious
        // wakeups.
        if (m_disarmed.wait_for(lock, limit, [this] { return m_done; }))
            return;
        std::fprintf(stderr, "FAILED: still waiting after %lld s: %s\n", static_cast<long long>(limit.count()),
                     m_what.c_str());
        std::fflush(stderr);
        // Skips destructors and exit handlers, which could block on the stuck thread.
        std::_Exit(EXIT_FAILURE);
    });
}

HangWatch::~HangWatch()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_disarmed.notify_all();
    m_watch.join();
}

} // namespace TestSupport
