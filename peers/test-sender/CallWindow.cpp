/*
 * Bounds the calls in flight: add() runs the oldest answer once the window overflows, takeOldest()
 * keeps the first failure instead of throwing it, and finish() drains the rest before raising it.
 */
#include "CallWindow.h"

#include <algorithm>
#include <utility>

namespace TestPeer {

CallWindow::CallWindow(std::size_t limit) : m_limit(std::max<std::size_t>(1, limit)) {}

void CallWindow::add(Answer answer)
{
    m_waiting.push_back(std::move(answer));
    if (m_waiting.size() > m_limit)
        takeOldest();
}

void CallWindow::finish()
{
    while (!m_waiting.empty())
        takeOldest();
    if (m_failure) {
        std::exception_ptr failure;
        failure.swap(m_failure);
        std::rethrow_exception(failure);
    }
}

void CallWindow::takeOldest()
{
    // Taken off the queue before it runs, so an answer that throws is not run again.
    Answer oldest = std::move(m_waiting.front());
    m_waiting.pop_front();
    try {
        oldest();
    } catch (...) {
        if (!m_failure)
            m_failure = std::current_exception();
    }
}

} // namespace TestPeer
