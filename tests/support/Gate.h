#pragma once

#include <condition_variable>
#include <mutex>

namespace TestSupport {

// Holds every thread that passes it until the test opens it: a call of the
// code under test kept at a chosen point (an answer on its way, a notice being
// delivered) while the test does something else. Header only.
// Threads: any; open and reached from the test's.
class Gate final
{
public:
    // Waits until the gate is open; returns at once once it is.
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_reached = true;
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Some thread has come to the gate.
    bool reached()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reached;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

} // namespace TestSupport
