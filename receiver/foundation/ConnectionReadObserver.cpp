/*
 * Adds up the bytes of each read and records the reading thread's observer, so that claim() can
 * later take the total on behalf of a dispatched call. Each Ice callback is also forwarded to the
 * inner observer, which update() may replace at any time.
 */
#include "ConnectionReadObserver.h"

namespace Receiver {

namespace {

// An owning handle, so the observer stays valid for this thread even after Ice has dropped it.
thread_local ConnectionReadObserverPtr t_lastRead;

} // namespace

ConnectionReadObserver::ConnectionReadObserver(
    const Ice::Instrumentation::ConnectionObserverPtr& inner, std::function<void()> closingNotice)
    : m_closingNotice(std::move(closingNotice)), m_inner(inner)
{}

void ConnectionReadObserver::update(const Ice::Instrumentation::ConnectionObserverPtr& inner,
                                    Ice::Instrumentation::ConnectionState state)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inner = inner;
    }
    const bool closing = state == Ice::Instrumentation::ConnectionStateClosing ||
                         state == Ice::Instrumentation::ConnectionStateClosed;
    // The exchange lets the notice run once, although Closing and Closed both arrive here; it runs
    // after m_mutex is released.
    if (closing && !m_closing.exchange(true) && m_closingNotice)
        m_closingNotice();
}

Ice::Instrumentation::ConnectionObserverPtr ConnectionReadObserver::inner() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inner;
}

std::size_t ConnectionReadObserver::claim()
{
    // Reading and clearing are one atomic step, so bytes added by another thread meanwhile are
    // kept for the next claim: reads of 14 and 1000 give 1014, then 0.
    return m_unclaimed.exchange(0, std::memory_order_relaxed);
}

bool ConnectionReadObserver::closing() const
{
    return m_closing.load();
}

ConnectionReadObserverPtr ConnectionReadObserver::lastReadOnThisThread()
{
    return t_lastRead;
}

void ConnectionReadObserver::attach()
{
    // inner() returns a counted copy, so the call runs without m_mutex and the observer survives a
    // concurrent update().
    if (const Ice::Instrumentation::ConnectionObserverPtr observer = inner())
        observer->attach();
}

void ConnectionReadObserver::detach()
{
    if (const Ice::Instrumentation::ConnectionObserverPtr observer = inner())
        observer->detach();
}

void ConnectionReadObserver::failed(const std::string& exceptionName)
{
    if (const Ice::Instrumentation::ConnectionObserverPtr observer = inner())
        observer->failed(exceptionName);
}

void ConnectionReadObserver::sentBytes(Ice::Int num)
{
    if (const Ice::Instrumentation::ConnectionObserverPtr observer = inner())
        observer->sentBytes(num);
}

void ConnectionReadObserver::receivedBytes(Ice::Int num)
{
    // A negative count would become a huge unsigned number, so only positive ones are added.
    if (num > 0)
        m_unclaimed.fetch_add(static_cast<std::size_t>(num), std::memory_order_relaxed);
    // Repeated reads on the same connection skip the assignment and its reference counting.
    if (t_lastRead.get() != this)
        t_lastRead = this;
    if (const Ice::Instrumentation::ConnectionObserverPtr observer = inner())
        observer->receivedBytes(num);
}

} // namespace Receiver
