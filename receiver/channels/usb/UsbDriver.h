#pragma once

#include <chrono>
#include <string>
#include <vector>

// The narrow seam to the USB redirection driver: whether the receiver is
// registered with it, the device nodes of the redirected devices it lists, and
// its hot-plug notices. The kernel driver is not part of this build: the default
// driver (UsbDriver::none()) is not registered and lists nothing; tests plug in a
// driver of their own.
// Threads: listDevices from the caller's thread, waitForHotPlug from the
// manager's listener thread only.
class UsbDriver
{
public:
    struct HotPlugNotice
    {
        bool plugged = false;   // true: plugged in, false: removed
        std::string devicePath; // the device node
    };

    virtual ~UsbDriver();
    virtual bool isRegistered() const = 0;
    // The device nodes of the redirected devices; throws std::runtime_error when
    // the driver's list cannot be read.
    virtual std::vector<std::string> listDevices() const = 0;
    // Waits up to timeout for the next notice; false when none came.
    virtual bool waitForHotPlug(std::chrono::milliseconds timeout, HotPlugNotice& notice) = 0;
};
