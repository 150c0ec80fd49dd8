#pragma once

#include <string>

namespace ZyrUtilities {

// A state machine that can be told to go to a state by name.
class IStateMachine
{
public:
    virtual ~IStateMachine() = default;

    virtual void setState(const std::string& name) = 0;
};

} // namespace ZyrUtilities
