/*
 * Keeps one list of calls behind one mutex: add appends to it and wakes waiters, while the readers
 * take copies, so a caller can go through a result as servants keep adding. Echoing and recording
 * are separate switches, and with recording off the counts no longer grow.
 */
#include "CallLog.h"

namespace TestPeer {

void CallLog::setEcho(std::ostream* echo)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_echo = echo;
}

void CallLog::setRecording(bool recording)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recording = recording;
}

void CallLog::add(const std::string& operation, const std::string& arguments, const Ice::ByteSeq& bytes)
{
    // Held through the echo as well, so the lines come out in the order of the recorded calls.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recording)
        m_calls.push_back(RecordedCall{operation, arguments, bytes});
    if (m_echo) {
        // One write per line: a program's other threads write to the same stream.
        std::string line = operation + "(" + arguments + ")";
        if (!bytes.empty())
            line += " [" + std::to_string(bytes.size()) + " bytes]";
        *m_echo << line + "\n" << std::flush;
    }
    m_changed.notify_all();
}

std::vector<RecordedCall> CallLog::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<RecordedCall> CallLog::calls(const std::string& operation) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<RecordedCall> matching;
    for (const RecordedCall& call : m_calls)
        if (call.operation == operation)
            matching.push_back(call);
    return matching;
}

std::size_t CallLog::count(const std::string& operation) const
{
    // Goes through the copying overload, which takes the lock itself; locking here too would
    // deadlock, as the mutex is not recursive.
    return calls(operation).size();
}

std::vector<std::string> CallLog::operations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    for (const RecordedCall& call : m_calls)
        names.push_back(call.operation);
    return names;
}

bool CallLog::waitFor(const std::string& operation, std::size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts afresh at each wake-up, from what the list holds now: calls made before the wait
    // count, those removed by clear do not.
    return m_changed.wait_for(lock, timeout, [&] {
        std::size_t seen = 0;
        for (const RecordedCall& call : m_calls)
            if (call.operation == operation)
                ++seen;
        return seen >= n;
    });
}

void CallLog::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

} // namespace TestPeer
