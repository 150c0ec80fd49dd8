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
// The client's end (_g_Shutdown) may run inside the local loop (SIGTERM, a
// fatal error): the loop then ends, the call is ended, and Run and Pause tell
// their caller so (an empty result, false). The caller then returns at once
// and touches nothing the end has deleted (the assignment queue above all).
//
// Threads: Run and Pause on the GUI thread, with a Qt application; call() on
// the call's own thread. Run returns only once call() has returned, on every
// path (also when an event handler throws out of the local loop), so call()
// may use what the caller owns. The local loop delivers input as any loop
// does: whoever starts a call keeps its own widgets from starting another one
// meanwhile.

#include "CxCommunication.h"

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class ManagementCall final
{
public:
    ManagementCall() = delete;

    // The longest a call may take before it is ended, in seconds.
    static constexpr int LimitSeconds = 60;

    // call(CxCommunication&) on the process's current gateway, ended once
    // limitSeconds have passed; returns what call returns (a value type), or
    // nothing when the client is ending.
    template <typename Call>
    [[nodiscard]] static auto Run(int limitSeconds, Call&& call)
        -> std::optional<decltype(call(std::declval<ostrel_dovra_clientlib::CxCommunication&>()))>
    {
        decltype(call(std::declval<ostrel_dovra_clientlib::CxCommunication&>())) result{};
        if (!RunOnItsThread(
                std::chrono::seconds(limitSeconds),
                [&](ostrel_dovra_clientlib::CxCommunication& gateway) { result = call(gateway); }))
            return std::nullopt;
        return result;
    }

    // Lets milliseconds pass with the local loop turning (the pause before a
    // command is tried again); false when the client is ending.
    [[nodiscard]] static bool Pause(int milliseconds);

    // The interval of a timer that ends a wait of limit: limits past what a
    // Qt timer holds (about 24 days) wait that long, never less.
    static int TimerInterval(std::chrono::milliseconds limit);

private:
    // work on a thread of its own; an exception it throws is thrown here.
    // False when the client is ending.
    static bool
    RunOnItsThread(std::chrono::seconds limit,
                   const std::function<void(ostrel_dovra_clientlib::CxCommunication&)>& work);
};
