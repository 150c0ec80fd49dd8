#include "RequestQueue.h"

#include "CAutoLock.h"

using namespace UsbWire;

namespace {
const int RequestWaitMs = 100;

UsbHandle pipeHandleOf(const UsbProtocolMsg& record)
{
    return get64(record.GetMsgData() + UrbAt + Urb::PipeHandle);
}
} // namespace

RequestQueue::~RequestQueue()
{
    CAutoLock lock(m_wait);
    for (UsbProtocolMsg* record : m_tasks)
        delete record;
    m_tasks.clear();
}

UsbProtocolMsg* RequestQueue::get_pending_task(UsbHandle handle)
{
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it)
        if (handle == AnyPipe || pipeHandleOf(**it) == handle) {
            UsbProtocolMsg* record = *it;
            m_tasks.erase(it);
            return record;
        }
    return nullptr;
}

std::unique_ptr<UsbProtocolMsg> RequestQueue::get_task(UsbHandle handle)
{
    lock();
    UsbProtocolMsg* record = get_pending_task(handle);
    if (!record) {
        sleep(); // throws with the lock released
        record = get_pending_task(handle);
    }
    unlock();
    return std::unique_ptr<UsbProtocolMsg>(record);
}

void RequestQueue::put_task(std::unique_ptr<UsbProtocolMsg> record)
{
    CAutoLock lock(m_wait);
    m_tasks.push_back(record.get());
    record.release();
    wakeup();
}

int RequestQueue::cancel_task(std::uint32_t sequenceNum)
{
    UsbProtocolMsg* cancelled = nullptr;
    {
        CAutoLock lock(m_wait);
        for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it)
            if ((*it)->GetSequenceNum() == sequenceNum) {
                cancelled = *it;
                m_tasks.erase(it);
                break;
            }
    }
    delete cancelled;
    return cancelled ? 1 : 0;
}

void RequestQueue::lock()
{
    m_wait.lock();
}

void RequestQueue::unlock()
{
    m_wait.unlock();
}

void RequestQueue::sleep()
{
    m_wait.TimedSleep(RequestWaitMs);
}

void RequestQueue::wakeup()
{
    m_wait.wakeup_all();
}
