/*
 * Instantiates event classes that nothing creates, hands out event type indexes, and lets a worker
 * sleep until its credential request is answered or abandoned.
 */
#include "ClientEvents.h"

// Registered before main although nothing makes one.
template class CustomEvent<ConnectTerminatedEvent>;
template class CustomEvent<ConnectErrorEvent>;
template class CustomEvent<PrintEvent>;
template class CustomEvent<InvokeCustomEvents>;

int CustomEventCounter::Next()
{
    static std::atomic<int> counter{0};
    return counter++;
}

void CredentialsCompletion::MarkDone()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_isDone = true;
    }
    m_done.notify_all();
}

void CredentialsCompletion::Abandon()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_abandoned = true;
    }
    m_done.notify_all();
}

bool CredentialsCompletion::WaitDone()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_isDone || m_abandoned; });
    // An answer wins when both flags are set, as the event's destructor abandons even after
    // MarkDone.
    return m_isDone;
}
