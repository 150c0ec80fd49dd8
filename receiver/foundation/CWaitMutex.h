#pragma once

#include "CMutex.h"

// A CMutex with a condition variable on the real-time clock.
// sleep() and TimedSleep() are called with the mutex held. A wake-up sent while
// nobody waits is lost: callers test their own condition under the mutex first.
class CWaitMutex : public CMutex
{
public:
    CWaitMutex();
    ~CWaitMutex() override;

    virtual int sleep();
    // Returns 0 when woken, with the mutex held again. When the deadline passes
    // (TimerException) or the wait fails (SysException) the mutex is released
    // before the throw: the caller must not release it again.
    virtual int TimedSleep(int milliseconds);
    virtual int wakeup();
    virtual int wakeup_all();

private:
    pthread_cond_t m_cond;
};
