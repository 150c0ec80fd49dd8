/*
 * Adds waiting and waking to the inherited mutex: a wait gives up m_mutex while it blocks and
 * takes it again before it returns.
 */
#include "CWaitMutex.h"

#include "SysException.h"
#include "TimerException.h"

#include <cerrno>
#include <ctime>

CWaitMutex::CWaitMutex()
{
    pthread_cond_init(&m_cond, nullptr);
}

CWaitMutex::~CWaitMutex()
{
    pthread_cond_destroy(&m_cond);
}

int CWaitMutex::sleep()
{
    // POSIX allows a return without any wake-up, so callers test their condition again afterwards.
    if (pthread_cond_wait(&m_cond, &m_mutex) != 0)
        throw ZyrUtilities::Exception("CWaitMutex::sleep pthread_cond_wait failed.");
    return 0;
}

int CWaitMutex::TimedSleep(int milliseconds)
{
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    // Carries whole seconds, since tv_nsec must stay below 1000000000: 1500 ms added at 10.7 s
    // gives 11 s and 1200000000 ns, which becomes 12 s and 200000000 ns.
    if (deadline.tv_nsec > 999999999L) {
        deadline.tv_nsec -= 1000000000L;
        deadline.tv_sec += 1;
    }

    const int result = pthread_cond_timedwait(&m_cond, &m_mutex, &deadline);
    if (result == 0)
        return 0;
    // After a timeout the wait holds the mutex again, so it is released here before either throw.
    unlock();
    if (result == ETIMEDOUT)
        throw ZyrUtilities::TimerException(
            "CWaitMutex::TimedSleep: pthread_cond_timedwait failed with error ETIMEDOUT.");
    throw ZyrUtilities::SysException("CWaitMutex::TimedSleep: Thread wait failure", result);
}

int CWaitMutex::wakeup()
{
    if (pthread_cond_signal(&m_cond) != 0)
        throw ZyrUtilities::Exception("CWaitMutex::wakeup pthread_cond_signal failed.");
    return 0;
}

int CWaitMutex::wakeup_all()
{
    if (pthread_cond_broadcast(&m_cond) != 0)
        throw ZyrUtilities::Exception("CWaitMutex::wakeup_all: pthread_cond_broadcast failed.");
    return 0;
}
