#pragma once

#include "CThread.h"

#include <atomic>

class Device;

// Reads a device's completion records from the driver and hands each to
// Device::dispatch, which answers the sender. Ends within about 100 ms of halt()
// plus the dispatch under way. After a read that failed or came short it keeps
// off the node for 100 ms (one that hung up fails every read at once); nothing
// that a read or a dispatch throws ends it, and nothing of it is logged.
// Threads: made, started, halted and joined by its Device; runs on its own thread.
class ResponseThread final : public CThread
{
public:
    explicit ResponseThread(Device& device) : m_device(device) {}

    virtual void halt() { m_halt = true; }

protected:
    void run() override;

private:
    Device& m_device;
    std::atomic<bool> m_halt{false};
};
