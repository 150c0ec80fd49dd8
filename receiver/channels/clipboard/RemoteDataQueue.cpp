/*
 * Hands chunks over in the order they came, so an append on one thread can feed a takeFront
 * waiting on another.
 */
#include "RemoteDataQueue.h"

#include <IceUtil/Time.h>

namespace ZyrClipboard {

typedef IceUtil::Monitor<IceUtil::Mutex>::Lock MonitorLock;

void RemoteDataQueue::append(const std::vector<ClipboardData>& chunks)
{
    MonitorLock lock(m_monitor);
    m_chunks.insert(m_chunks.end(), chunks.begin(), chunks.end());
    m_monitor.notifyAll();
}

void RemoteDataQueue::clear()
{
    MonitorLock lock(m_monitor);
    m_chunks.clear();
}

void RemoteDataQueue::wakeAll()
{
    MonitorLock lock(m_monitor);
    m_monitor.notifyAll();
}

bool RemoteDataQueue::takeFront(ClipboardData& data, int timeoutMs)
{
    MonitorLock lock(m_monitor);
    if (m_chunks.empty())
        m_monitor.timedWait(IceUtil::Time::milliSeconds(timeoutMs));
    // Looked at again because the wait also ends on a timeout or a wakeAll, which bring no chunk.
    if (m_chunks.empty())
        return false;
    data = m_chunks.front();
    m_chunks.pop_front();
    return true;
}

} // namespace ZyrClipboard
