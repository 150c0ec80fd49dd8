#pragma once

#include <pthread.h>

// A plain, non-recursive POSIX mutex. Failures throw ZyrUtilities::Exception.
// Any thread; a thread must never lock a CMutex it already holds.
class CMutex
{
public:
    CMutex();
    virtual ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    virtual int lock();
    virtual int unlock();
    // Locks when the mutex is free; false, without waiting, when it is held.
    bool tryLock();

protected:
    pthread_mutex_t m_mutex;
};
