#pragma once

#include "CxMutex.h"

namespace ostrel_dovra_clientlib {

// Holds a CxMutex for the lifetime of the scope. The mutex is not recursive:
// a scope that already holds it must not make a second lock of it.
class CxMutexLock final
{
public:
    explicit CxMutexLock(ostrel_dovra_clientlib::CxMutex& mutex) : m_mutex(mutex)
    {
        m_mutex.Lock();
    }
    ~CxMutexLock() { m_mutex.Unlock(); }
    CxMutexLock(const CxMutexLock&) = delete;
    CxMutexLock& operator=(const CxMutexLock&) = delete;

private:
    ostrel_dovra_clientlib::CxMutex& m_mutex;
};

} // namespace ostrel_dovra_clientlib
