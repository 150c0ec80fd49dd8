#pragma once

#include "Exception.h"
#include "IStateMachine.h"

#include <string>

namespace ZyrUtilities {

// The base of a state machine. Choosing a state by name is not offered here:
// setState throws Exception "Not implemented"; a machine that allows it overrides it.
class StateMachine : public virtual IStateMachine
{
public:
    void setState(const std::string&) override { throw Exception("Not implemented"); }
};

} // namespace ZyrUtilities
