#pragma once

#include "DeviceSessionIntf.h"

#include <vector>

class Channel;

namespace ZyrUsb {

// The receiver's USB device session as its servant and its channel see it:
// one operation that sends one whole USB protocol message to the sender, and
// the session's channel into the USB stack.
// Ownership: the implementation makes the channel in its constructor and
// deletes it in its destructor; this interface only points at it.
class PhysicalUsbDeviceSessionIntf : public virtual ZyrCore::DeviceSessionIntf
{
public:
    ~PhysicalUsbDeviceSessionIntf() override;

    // Sends msg, the whole byte image of one message, to the sender. Called by
    // the channel from any thread of the USB stack; msg is not changed.
    virtual void SendMsg(std::vector<unsigned char>& msg) = 0;

    // The session's channel, through which the servant hands on the sender's
    // messages; set once by the implementation's constructor.
    Channel* m_channel = nullptr;
};

typedef IceUtil::Handle<PhysicalUsbDeviceSessionIntf> PhysicalUsbDeviceSessionIntfPtr;

} // namespace ZyrUsb
