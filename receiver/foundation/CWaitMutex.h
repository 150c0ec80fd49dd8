#pragma once

#include "CMutex.h"

#include <atomic>

// A CMutex with a condition variable on the real-time clock.
// sleep() and TimedSleep() are called with the mutex held. A wake-up sent while
// nobody waits is lost: callers test their own condition under the mutex first.
//
// The mutex knows which thread holds it, and unlock() by a thread that does not
// hold it does nothing. That is what lets TimedSleep release the mutex before it
// throws while a CAutoLock around the wait still unlocks safely afterwards.
class CWaitMutex : public CMutex
{
public:
    CWaitMutex();
    ~CWaitMutex() override;

    int lock() override;
    int unlock() override;

    virtual int sleep();
    // Returns 0 when woken, with the mutex held again. When the deadline passes
    // (TimerException) or the wait fails (SysException) the mutex is released
    // before the throw.
    virtual int TimedSleep(int milliseconds);
    virtual int wakeup();
    virtual int wakeup_all();

private:
    void markHeld();

    pthread_cond_t m_cond;
    std::atomic<bool> m_held{false};
    std::atomic<pthread_t> m_owner{};
};
