#pragma once

// The receiver-library lock: held for the whole start-up of a receiver
// session (starting or joining the receiver, waiting for its endpoint file,
// setting up the automation client) and while a session leaves the receiver,
// so that start, stop and the session count are serialised across sessions.
// A plain, non-recursive process-wide mutex, ready before main. Taken after
// the client-library lock and before the receiver process holder's lock.
class LumoLumolibMutexSingleton final
{
public:
    LumoLumolibMutexSingleton() = delete;
    static void Lock();
    static void Unlock();
};
