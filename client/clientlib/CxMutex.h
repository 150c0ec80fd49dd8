#pragma once

#include <pthread.h>

namespace ostrel_dovra_clientlib {

// The client library's lock (assignment queue, session-id counters, password
// store): a plain, non-recursive POSIX mutex. Lock and Unlock on one thread.
class CxMutex
{
public:
    explicit CxMutex(const char* name);
    virtual ~CxMutex();
    CxMutex(const CxMutex&) = delete;
    CxMutex& operator=(const CxMutex&) = delete;

    int Initialize(); // does nothing, returns 0
    int Lock();       // 0 on success
    int Unlock();     // 0 on success

private:
    char* m_name = nullptr; // the name argument is not kept
    pthread_mutex_t m_mutex;
};

} // namespace ostrel_dovra_clientlib
