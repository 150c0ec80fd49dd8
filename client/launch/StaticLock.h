#pragma once

// Holds one of the launchers' process-wide locks (a holder class with static
// Lock and Unlock) for a scope; released on every way out of it.
template <class Holder>
class StaticLock
{
public:
    StaticLock() { Holder::Lock(); }
    ~StaticLock() { Holder::Unlock(); }
    StaticLock(const StaticLock&) = delete;
    StaticLock& operator=(const StaticLock&) = delete;
};
