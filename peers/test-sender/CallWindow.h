#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>

namespace TestPeer {

// Two-way calls sent and not yet answered, oldest first, at most `limit` of
// them: adding one more first takes the oldest answer. The first failure among
// the answers is kept; finish() takes every answer still out and then throws
// it. A push of one frame finishes its own window; the frame pump keeps one
// window across frames, so that the next frame's calls go out while the
// receiver still works on the last ones.
// Threads: one thread at a time (the pushing thread). An answer runs on that
// thread and may block until the receiver has answered its call.
class CallWindow final
{
public:
    // Takes the answer of one call: the proxy's end_ operation, which throws
    // what the call failed with.
    typedef std::function<void()> Answer;

    explicit CallWindow(std::size_t limit);
    CallWindow(const CallWindow&) = delete;
    CallWindow& operator=(const CallWindow&) = delete;

    void add(Answer answer);
    // Takes every answer still out; throws the first failure (once).
    void finish();
    // A failure is kept (taken, not yet thrown by finish).
    bool failed() const { return static_cast<bool>(m_failure); }
    bool empty() const { return m_waiting.empty(); }

private:
    void takeOldest();

    const std::size_t m_limit;
    std::deque<Answer> m_waiting;
    std::exception_ptr m_failure;
};

} // namespace TestPeer
