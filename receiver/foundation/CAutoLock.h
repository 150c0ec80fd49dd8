#pragma once

#include "CMutex.h"

// Holds a CMutex for the lifetime of the object.
class CAutoLock final
{
public:
    explicit CAutoLock(CMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~CAutoLock() { m_mutex.unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CMutex& m_mutex;
};
