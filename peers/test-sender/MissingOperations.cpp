/*
 * Decides for each request, before its servant sees it, whether to hold it, refuse it or pass it
 * on. Both decisions are made under the state's mutex, while the servant is called after the lock
 * is released, since servants take the same mutex themselves.
 */
#include "MissingOperations.h"

#include <Ice/LocalException.h>

namespace TestPeer {

MissingOperations::MissingOperations(const Ice::ObjectPtr& servant, SenderState& state)
    : m_servant(servant), m_state(state)
{
}

bool MissingOperations::dispatch(Ice::Request& request)
{
    const Ice::Current& current = request.getCurrent();
    bool missing = false;
    {
        std::unique_lock<std::mutex> lock(m_state.mutex);
        const auto held = [&] {
            return !m_state.stopping && m_state.script.heldOperations.count(current.operation) != 0;
        };
        if (held()) {
            m_state.log.add("Held." + current.operation);
            // The wait gives up the mutex, so the script can be changed meanwhile.
            m_state.scriptChanged.wait(lock, [&] { return !held(); });
        }
        // Read after the hold, so an operation listed as missing while it was held is refused on
        // release.
        missing = m_state.script.missingOperations.count(current.operation) != 0;
    }
    if (missing) {
        m_state.log.add("Missing." + current.operation);
        throw Ice::OperationNotExistException(__FILE__, __LINE__, current.id, current.facet, current.operation);
    }
    return m_servant->ice_dispatch(request);
}

} // namespace TestPeer
