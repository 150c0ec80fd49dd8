#pragma once

#include "CThread.h"
#include "UsbProtocolMsg.h"
#include "UsbWire.h"

#include <atomic>
#include <memory>

class Device;

// Takes a device's queued bulk, interrupt and isochronous requests, files each
// in the device's response queue and writes it to the driver. A request the
// driver refuses, or that cannot be prepared, is answered to the sender with a
// failure status at once. Ends within about 100 ms of halt().
// Threads: made, started, halted and joined by its Device on the session's
// dispatch thread (or the device's destructor); runs on its own thread.
class RequestThread final : public CThread
{
public:
    explicit RequestThread(Device& device) : m_device(device) {}

    // Prepares one request and writes it to the driver.
    virtual void submit_request(std::unique_ptr<UsbProtocolMsg> record);
    virtual void halt() { m_halt = true; }
    virtual UsbWire::UsbHandle get_handle() const { return m_pipeHandle; }

protected:
    void run() override;

private:
    // Gives an IN request a block with room for the data.
    std::unique_ptr<UsbProtocolMsg> withDataArea(std::unique_ptr<UsbProtocolMsg> record, bool iso);
    // Writes the filed record to the driver.
    void write(UsbProtocolMsg& record, bool iso, bool in, int pipe);

    Device& m_device;
    std::atomic<bool> m_halt{false};
    UsbWire::UsbHandle m_pipeHandle = UsbWire::AnyPipe; // every request thread serves all pipes
};
