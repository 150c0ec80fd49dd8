#pragma once

#include "DeviceSessionIce.h"

#include <memory>

class IUsbChannel;

namespace ZyrUsb {

class PhysicalUsbDeviceSessionIce;
typedef IceUtil::Handle<PhysicalUsbDeviceSessionIce> PhysicalUsbDeviceSessionIcePtr;

// The receiver's half of the USB channel, paired with the sender's
// VirtualUsbDeviceSessionIceIntf. Making it registers a USB connection with the
// USB manager under its session id; destroying it drops that connection and the
// devices it held. The USB messages do not travel over it yet: the sender's are
// accepted and dropped, and the USB core's replies and notices to the sender
// are dropped too.
// Threads: any (the USB manager has its own lock).
class PhysicalUsbDeviceSessionIce final : public ZyrCore::DeviceSessionIce
{
public:
    static PhysicalUsbDeviceSessionIcePtr create(const Ice::CommunicatorPtr& communicator,
                                                 const Ice::ObjectAdapterPtr& adapter);
    ~PhysicalUsbDeviceSessionIce() override;

    // Whether the USB manager is registered with the redirection driver.
    static bool isSupported();

    void destroy() override;

private:
    PhysicalUsbDeviceSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter);

    std::unique_ptr<IUsbChannel> m_channel; // the session's connection at the USB manager
};

} // namespace ZyrUsb
