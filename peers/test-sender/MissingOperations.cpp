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
        std::lock_guard<std::mutex> lock(m_state.mutex);
        missing = m_state.script.missingOperations.count(current.operation) != 0;
    }
    if (missing) {
        m_state.log.add("Missing." + current.operation);
        throw Ice::OperationNotExistException(__FILE__, __LINE__, current.id, current.facet, current.operation);
    }
    return m_servant->ice_dispatch(request);
}

} // namespace TestPeer
