#pragma once

#include "SenderState.h"

#include <Ice/DispatchInterceptor.h>

namespace TestPeer {

// Stands in front of one servant and answers the operations the script lists as
// missing with Ice::OperationNotExistException, as an older sender would; holds
// the operations the script lists as held until they are taken off the list or
// the sender stops; every other request goes to the servant. Dispatch threads.
class MissingOperations final : public Ice::DispatchInterceptor
{
public:
    MissingOperations(const Ice::ObjectPtr& servant, SenderState& state);
    bool dispatch(Ice::Request& request) override;

private:
    Ice::ObjectPtr m_servant;
    SenderState& m_state;
};

} // namespace TestPeer
