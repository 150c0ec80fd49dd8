/*
 * Wraps a POSIX mutex with default attributes; lock() and unlock() turn error codes into
 * exceptions, so a normal return is 0.
 */
#include "CMutex.h"

#include "Exception.h"

CMutex::CMutex()
{
    pthread_mutex_init(&m_mutex, nullptr);
}

CMutex::~CMutex()
{
    pthread_mutex_destroy(&m_mutex);
}

int CMutex::lock()
{
    if (pthread_mutex_lock(&m_mutex) != 0)
        throw ZyrUtilities::Exception("CMutex::lock: pthread_mutex_lock failed.");
    return 0;
}

int CMutex::unlock()
{
    if (pthread_mutex_unlock(&m_mutex) != 0)
        throw ZyrUtilities::Exception("CMutex::unlock: pthread_mutex_unlock failed.");
    return 0;
}

bool CMutex::tryLock()
{
    // An error gives false here just as a held mutex does; nothing is thrown.
    return pthread_mutex_trylock(&m_mutex) == 0;
}
