#pragma once

// The client-library lock: held by the receiver launcher around the making of
// a session's event sinks and automation client and the writing of its
// settings, so that no two sessions are set up or configured at the same
// time. A plain, non-recursive process-wide mutex, ready before main; the
// first lock in the launchers' lock order.
class LumoClientlibMutexSingleton final
{
public:
    LumoClientlibMutexSingleton() = delete;
    static void Lock();
    static void Unlock();
};
