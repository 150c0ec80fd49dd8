#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace TestSupport {

// Ends a read of a named pipe that waits for a writer, should one still wait
// when the check comes (or after a minute): the pipe gets a writer, which goes
// at once. For a test that hands the pipe to code that must never open it for
// reading on the calling thread: make one before the call, ask hadToUnblock()
// after it.
class PipeUnblocker
{
public:
    explicit PipeUnblocker(const std::string& pipe);
    ~PipeUnblocker();
    PipeUnblocker(const PipeUnblocker&) = delete;
    PipeUnblocker& operator=(const PipeUnblocker&) = delete;

    // Whether a reader was still waiting.
    bool hadToUnblock();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_checked = false;
    bool m_hadToUnblock = false;
    std::thread m_thread;
};

} // namespace TestSupport
