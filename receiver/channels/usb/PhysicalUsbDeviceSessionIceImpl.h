#pragma once

#include "DeviceSessionIceImpl.h"
#include "PhysicalUsbDeviceSessionIntf.h"

#include <PhysicalUsbDeviceSessionIceIntf.h>

namespace ZyrUsb {

// Servant of the receiver's USB device session: hands each message of the
// sender to the session's channel; the inherited session and device
// operations are forwarded to the session by the base.
// Threads: the session adapter's one dispatch thread.
// Ownership: holds a handle to its session until Ice lets the servant go.
class PhysicalUsbDeviceSessionIceImpl final : public virtual PhysicalUsbDeviceSessionIceIntf,
                                              private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit PhysicalUsbDeviceSessionIceImpl(const PhysicalUsbDeviceSessionIntfPtr& session);
    ~PhysicalUsbDeviceSessionIceImpl() override;

    // Exceptions of the channel reach the Ice run time.
    void SendMsg(const PhysicalUsbBufferIce& msg, const Ice::Current& current) override;

private:
    PhysicalUsbDeviceSessionIntfPtr m_session;
};

} // namespace ZyrUsb
