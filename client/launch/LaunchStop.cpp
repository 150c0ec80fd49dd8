/*
 * A mutex-guarded flag with a condition variable carries the stop, and a thread-local pointer
 * leads the static forms to it.
 */
#include "LaunchStop.h"

#include <thread>

namespace {

thread_local LaunchStop* t_stop = nullptr;

} // namespace

void LaunchStop::Request()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    m_requested.notify_all();
}

bool LaunchStop::Requested() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

bool LaunchStop::Pause(std::chrono::milliseconds time) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for returns the predicate's value, so a stop already set gives false without any
    // waiting.
    return !m_requested.wait_for(lock, time, [this] { return m_stop; });
}

LaunchStop::Scope::Scope(LaunchStop& stop) : m_previous(t_stop)
{
    t_stop = &stop;
}

LaunchStop::Scope::~Scope()
{
    // Nested scopes must end in reverse order.
    t_stop = m_previous;
}

bool LaunchStop::RequestedHere()
{
    return t_stop && t_stop->Requested();
}

bool LaunchStop::PauseHere(std::chrono::milliseconds time)
{
    if (t_stop)
        return t_stop->Pause(time);
    std::this_thread::sleep_for(time);
    return true;
}
