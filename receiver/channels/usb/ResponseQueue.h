#pragma once

#include "SafeList.h"
#include "UsbProtocolMsg.h"

#include <cstdint>
#include <memory>

// The requests of one device that were written to the driver and wait for
// their completion, found again by sequence number, oldest first. The queue
// owns the records it holds and frees those still held when destroyed.
// Threads: add_entry and remove_record on request threads, remove_entry on the
// response thread.
class ResponseQueue final
{
public:
    ResponseQueue() = default;
    virtual ~ResponseQueue();
    ResponseQueue(const ResponseQueue&) = delete;
    ResponseQueue& operator=(const ResponseQueue&) = delete;

    // The oldest record with that sequence number, taken out; null when none.
    virtual std::unique_ptr<UsbProtocolMsg> remove_entry(std::uint32_t sequenceNum);
    // Files record; the caller may keep using it until the record is removed.
    virtual UsbProtocolMsg* add_entry(std::unique_ptr<UsbProtocolMsg> record);
    // Takes out exactly this record (a transfer the driver refused); null when
    // it is no longer filed.
    std::unique_ptr<UsbProtocolMsg> remove_record(UsbProtocolMsg* record);

private:
    SafeList<UsbProtocolMsg*> m_entries;
};
