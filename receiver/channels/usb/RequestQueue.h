#pragma once

#include "CWaitMutex.h"
#include "UsbProtocolMsg.h"
#include "UsbWire.h"

#include <list>
#include <memory>

// The requests of one device that wait for a request thread: the sender's bulk,
// interrupt and isochronous transfers, oldest first. The queue owns the records
// it holds and frees those still queued when destroyed.
// Threads: put_task and cancel_task on the session's dispatch thread, get_task
// on request threads. The queue's own lock is never held while the driver is
// called.
class RequestQueue final
{
public:
    RequestQueue() = default;
    virtual ~RequestQueue();
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    // The oldest record for handle (any record for UsbWire::AnyPipe), waiting
    // up to 100 ms for one. Returns null when woken without a match; throws
    // ZyrUtilities::TimerException when 100 ms pass, and
    // ZyrUtilities::SysException when the wait fails.
    virtual std::unique_ptr<UsbProtocolMsg> get_task(UsbWire::UsbHandle handle);
    virtual void put_task(std::unique_ptr<UsbProtocolMsg> record);
    // Removes and frees the oldest record with that sequence number; 1 when one was queued.
    virtual int cancel_task(std::uint32_t sequenceNum);
    virtual void lock();
    virtual void unlock();
    // With the lock held: waits up to 100 ms for a wake-up and returns with the
    // lock held again; when the time passes (ZyrUtilities::TimerException) or
    // the wait fails (ZyrUtilities::SysException) it throws with the lock released.
    virtual void sleep();
    // Wakes every thread waiting in get_task; the caller holds the lock.
    virtual void wakeup();
    // With the lock held: unlinks and returns the oldest record for handle (any
    // record for UsbWire::AnyPipe); null when none. The caller owns it then.
    virtual UsbProtocolMsg* get_pending_task(UsbWire::UsbHandle handle);

private:
    CWaitMutex m_wait;
    std::list<UsbProtocolMsg*> m_tasks;
};
