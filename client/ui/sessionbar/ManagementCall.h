#pragma once

// One call of the allocation service's management interface (log off,
// restart, power cycle, the monitor layouts, the credential check, saving a
// layout), made off the GUI thread: the call runs on a thread of its own,
// sharing the process's current gateway for as long as it runs, while the GUI
// thread turns a local event loop, so windows repaint, timers fire and the
// connection manager's events go on. A call still running when its limit has
// passed is ended (its connection shut, whatever step it is in), so it ends
// within the limit whatever the network time-outs say (a receive time-out of
// 0 waits for ever); it then fails as a broken connection does.
//
// Threads: Run and Pause on the GUI thread, with a Qt application; call() on
// the call's own thread. Run returns only once call() has returned, so call()
// may use what the caller owns. The local loop delivers input as any loop
// does: whoever starts a call keeps its own widgets from starting another one
// meanwhile.

#include "CxCommunication.h"

#include <functional>
#include <utility>

class ManagementCall final
{
public:
    ManagementCall() = delete;

    // call(CxCommunication&) on the process's current gateway, ended once
    // limitSeconds have passed; returns what call returns (a value type).
    template <typename Call>
    static auto Run(int limitSeconds, Call&& call) -> decltype(call(std::declval<CxCommunication&>()))
    {
        decltype(call(std::declval<CxCommunication&>())) result{};
        RunOnItsThread(limitSeconds, [&](CxCommunication& gateway) { result = call(gateway); });
        return result;
    }

    // Lets milliseconds pass with the local loop turning (the pause before a
    // command is tried again).
    static void Pause(int milliseconds);

private:
    // work on a thread of its own; an exception it throws is thrown here.
    static void RunOnItsThread(int limitSeconds, const std::function<void(CxCommunication&)>& work);
};
