#include "ResponseQueue.h"

#include "CAutoLock.h"

ResponseQueue::~ResponseQueue()
{
    CAutoLock lock(m_entries);
    for (UsbProtocolMsg* record : m_entries)
        delete record;
    m_entries.clear();
}

UsbProtocolMsg* ResponseQueue::add_entry(std::unique_ptr<UsbProtocolMsg> record)
{
    CAutoLock lock(m_entries);
    m_entries.push_back(record.get());
    return record.release();
}

std::unique_ptr<UsbProtocolMsg> ResponseQueue::remove_entry(std::uint32_t sequenceNum)
{
    CAutoLock lock(m_entries);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if ((*it)->GetSequenceNum() == sequenceNum) {
            std::unique_ptr<UsbProtocolMsg> record(*it);
            m_entries.erase(it);
            return record;
        }
    return nullptr;
}

std::unique_ptr<UsbProtocolMsg> ResponseQueue::remove_record(UsbProtocolMsg* record)
{
    CAutoLock lock(m_entries);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (*it == record) {
            m_entries.erase(it);
            return std::unique_ptr<UsbProtocolMsg>(record);
        }
    return nullptr;
}
