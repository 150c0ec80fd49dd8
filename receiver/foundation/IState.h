#pragma once

#include <string>

namespace ZyrUtilities {

// One state of a state machine: what it does on the way in and out, and its name.
// Threads and ownership are the machine's (see each machine).
class IState
{
public:
    virtual ~IState() = default;

    virtual void onEnter() = 0;
    virtual void onExit() = 0;
    virtual std::string getStateName() const = 0;
};

} // namespace ZyrUtilities
