/*
 * Ice dispatch threads append finished calls to shared lists under one mutex, while the test's
 * thread waits on one condition variable until a predicate over those lists and flags holds. A
 * call to the held operation first raises m_holding and then sleeps, so a test can call
 * waitHeld(), send more calls and only then release().
 */
#include "CallRecorder.h"

#include <Ice/Current.h>

#include <algorithm>
#include <chrono>

namespace TestSupport {

namespace {

const std::chrono::seconds kPatience{CallRecorder::kPatienceSeconds};

} // namespace

CallRecorder::CallRecorder(std::string held) : m_held(std::move(held)) {}

bool CallRecorder::ice_invoke(const std::vector<Ice::Byte>&, std::vector<Ice::Byte>&,
                              const Ice::Current& current)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (current.operation == m_held) {
        m_holding = true;
        m_changed.notify_all();
        // The wait gives up the mutex, so other threads can still record and query meanwhile.
        // After kPatience the call goes on even without a release().
        m_changed.wait_for(lock, kPatience, [this] { return m_released; });
    }
    // A held call enters the lists only here, after its wait. Both lists grow together, so equal
    // indexes mean the same call.
    m_operations.push_back(current.operation);
    m_threads.push_back(std::this_thread::get_id());
    m_connection = current.con;
    m_changed.notify_all();
    return true;
}

void CallRecorder::release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

bool CallRecorder::waitHeld()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [this] { return m_holding; });
}

bool CallRecorder::waitFor(const std::string& operation)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] {
        return std::find(m_operations.begin(), m_operations.end(), operation) != m_operations.end();
    });
}

bool CallRecorder::waitCount(std::size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] { return m_operations.size() >= count; });
}

std::vector<std::string> CallRecorder::operations()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_operations;
}

std::vector<std::thread::id> CallRecorder::threads()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads;
}

Ice::ConnectionPtr CallRecorder::connection()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connection;
}

} // namespace TestSupport
