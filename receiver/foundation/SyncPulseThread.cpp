/*
 * Calls a subclass's sync() in a loop, with a timed monitor wait before each call that stop() can
 * cut short. An exception ends only its own round: it is logged and the loop goes on.
 */
#include "SyncPulseThread.h"

#include "Logger.h"
#include "QtString.h"

#include <Ice/Exception.h>

#include <algorithm>

namespace Utilities {

// Only the upper end is limited: 5000 becomes 1000, 200 stays 200.
SyncPulseThread::SyncPulseThread(int intervalMs)
    : m_interval(IceUtil::Time::milliSeconds(std::min(intervalMs, 1000)))
{
}

SyncPulseThread::~SyncPulseThread() = default;

IceUtil::ThreadControl SyncPulseThread::start()
{
    // Set before the thread starts, since afterwards it could overwrite the false that run()
    // leaves at its end.
    m_isAlive = true;
    return IceUtil::Thread::start();
}

void SyncPulseThread::stop()
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock guard(m_monitor);
    m_isStopped = true;
    m_monitor.notifyAll();
}

void SyncPulseThread::run()
{
    while (!m_isStopped) {
        try {
            IceUtil::Monitor<IceUtil::Mutex>::Lock guard(m_monitor);
            m_monitor.timedWait(m_interval);
            sync();
        } catch (const IceUtil::Exception& e) {
            ZLOG_DEBUG("SyncPulseThread::run: " << e);
        } catch (...) {
            ZLOG_ERROR("SyncPulseThread::run Unexpected exception");
        }
    }
    m_isAlive = false;
}

} // namespace Utilities
