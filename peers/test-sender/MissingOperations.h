#pragma once

#include "SenderState.h"

#include <Ice/DispatchInterceptor.h>

namespace TestPeer {

// Stands in front of one servant and answers the operations the script lists as
// missing with Ice::OperationNotExistException, as an older sender would; every
// other request goes to the servant. Dispatch threads.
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
