#pragma once

#include "DeviceSessionIce.h"

namespace ZyrUsb {

class PhysicalUsbDeviceSessionIce;
typedef IceUtil::Handle<PhysicalUsbDeviceSessionIce> PhysicalUsbDeviceSessionIcePtr;

// The receiver's half of the USB channel, paired with the sender's
// VirtualUsbDeviceSessionIceIntf. Making it registers a USB connection with the
// USB manager under its session id; destroying it drops that connection and the
// devices it held. Carrying the USB messages comes with the USB work; the
// sender's messages are accepted and dropped until then.
// Threads: any (the USB manager has its own mutex).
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
};

} // namespace ZyrUsb
