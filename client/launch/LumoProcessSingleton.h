#pragma once

// The one receiver process of the client and the count of the receiver
// sessions that use it. The process object is made on first use (the first
// session's start-up) and destroyed, killing and reaping the receiver, when
// the last session leaves. Static members only.
//
// Threads: GetInstance and Destroy run under the receiver-library lock; the
// count and the state queries take the holder's own lock for their own
// duration, so the supervision loops of several sessions and a session that
// leaves the receiver can use them at the same time. The state queries need
// the process object (they answer "ended" without one).

namespace ostrel_dovra_clientlib {
class CxProcess;
}

class LumoProcessSingleton final
{
public:
    LumoProcessSingleton() = delete;

    // The receiver's process object (made now when there is none); owned here.
    static ostrel_dovra_clientlib::CxProcess* GetInstance();
    // Kills the receiver when it still runs, reaps it and frees the object.
    static void Destroy();

    // The non-blocking reap found the receiver ended.
    static bool HasExited();
    // Its /proc status says zombie.
    static bool IsZombie();
    // Its /proc status can no longer be opened.
    static bool IsGone();

    static void IncrementSessionCount();
    static void DecrementSessionCount();
    static bool IsSessionCountZero();
};
