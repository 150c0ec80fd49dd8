/*
 * Stands between Ice and an optional inner communicator observer so that each observed connection
 * carries a ConnectionReadObserver. The other observer requests go straight to m_inner; without
 * one they return null, which tells Ice there is nothing to notify. The connection wrapper is made
 * once and reused when Ice asks again, with its inner observer and state refreshed. The call that
 * clears the updater also serves as the end signal.
 */
#include "ReadCountingObserver.h"

#include "ConnectionReadObserver.h"

namespace Receiver {

ReadCountingObserver::ReadCountingObserver(
    const Ice::Instrumentation::CommunicatorObserverPtr& inner, std::function<void()> closingNotice,
    std::function<void()> endNotice)
    : m_inner(inner), m_closingNotice(std::move(closingNotice)), m_endNotice(std::move(endNotice))
{}

Ice::Instrumentation::ObserverPtr
ReadCountingObserver::getConnectionEstablishmentObserver(const Ice::EndpointPtr& endpoint,
                                                         const std::string& connector)
{
    return m_inner ? m_inner->getConnectionEstablishmentObserver(endpoint, connector) : nullptr;
}

Ice::Instrumentation::ObserverPtr
ReadCountingObserver::getEndpointLookupObserver(const Ice::EndpointPtr& endpoint)
{
    return m_inner ? m_inner->getEndpointLookupObserver(endpoint) : nullptr;
}

Ice::Instrumentation::ConnectionObserverPtr
ReadCountingObserver::getConnectionObserver(const Ice::ConnectionInfoPtr& info,
                                            const Ice::EndpointPtr& endpoint,
                                            Ice::Instrumentation::ConnectionState state,
                                            const Ice::Instrumentation::ConnectionObserverPtr& old)
{
    // Ice hands back the observer it has for the connection: the count goes on.
    const ConnectionReadObserverPtr counting = ConnectionReadObserverPtr::dynamicCast(old);
    // The inner observer is given the one it returned earlier, not the wrapper around it, so it
    // can recognise its own object. When old is null or of another type, the cast gives null and
    // old is passed on as it came.
    const Ice::Instrumentation::ConnectionObserverPtr inner =
        m_inner ? m_inner->getConnectionObserver(info, endpoint, state,
                                                 counting ? counting->inner() : old)
                : nullptr;
    // Reusing the wrapper keeps what it has gathered; a new one would start afresh and be given
    // the closing notice again.
    const ConnectionReadObserverPtr observer =
        counting ? counting
                 : ConnectionReadObserverPtr(new ConnectionReadObserver(inner, m_closingNotice));
    // Runs for new and reused wrappers alike, because a reused one still holds the previous inner
    // observer and a new one has not been told the state.
    observer->update(inner, state);
    return observer;
}

Ice::Instrumentation::ThreadObserverPtr
ReadCountingObserver::getThreadObserver(const std::string& parent, const std::string& id,
                                        Ice::Instrumentation::ThreadState state,
                                        const Ice::Instrumentation::ThreadObserverPtr& old)
{
    return m_inner ? m_inner->getThreadObserver(parent, id, state, old) : nullptr;
}

Ice::Instrumentation::InvocationObserverPtr ReadCountingObserver::getInvocationObserver(
    const Ice::ObjectPrx& proxy, const std::string& operation, const Ice::Context& context)
{
    return m_inner ? m_inner->getInvocationObserver(proxy, operation, context) : nullptr;
}

Ice::Instrumentation::DispatchObserverPtr
ReadCountingObserver::getDispatchObserver(const Ice::Current& current, Ice::Int size)
{
    return m_inner ? m_inner->getDispatchObserver(current, size) : nullptr;
}

void ReadCountingObserver::setObserverUpdater(
    const Ice::Instrumentation::ObserverUpdaterPtr& updater)
{
    if (m_inner)
        m_inner->setObserverUpdater(updater);
    // Ice passes a null updater when the communicator is destroyed. The inner observer has been
    // told by then, so the notice comes last; the second test is needed because calling an empty
    // std::function throws.
    if (!updater && m_endNotice)
        m_endNotice();
}

} // namespace Receiver
