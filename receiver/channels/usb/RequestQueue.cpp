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
    // A timed sleep that throws has released the lock already: it leaves
    // without the unlock below.
    m_wait.lock();
    UsbProtocolMsg* record = get_pending_task(handle);
    if (!record) {
        m_wait.TimedSleep(RequestWaitMs);
        record = get_pending_task(handle);
    }
    m_wait.unlock();
    return std::unique_ptr<UsbProtocolMsg>(record);
}

void RequestQueue::put_task(std::unique_ptr<UsbProtocolMsg> record)
{
    CAutoLock lock(m_wait);
    m_tasks.push_back(record.release());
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

void RequestQueue::wakeup()
{
    m_wait.wakeup_all();
}

std::size_t RequestQueue::size()
{
    CAutoLock lock(m_wait);
    return m_tasks.size();
}
