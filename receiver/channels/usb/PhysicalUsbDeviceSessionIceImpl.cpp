#include "PhysicalUsbDeviceSessionIceImpl.h"

#include "Channel.h"
#include "Logger.h"

namespace ZyrUsb {

PhysicalUsbDeviceSessionIceImpl::PhysicalUsbDeviceSessionIceImpl(const PhysicalUsbDeviceSessionIntfPtr& session)
    : DeviceSessionIceImpl(session), m_session(session)
{
}

PhysicalUsbDeviceSessionIceImpl::~PhysicalUsbDeviceSessionIceImpl() = default;

void PhysicalUsbDeviceSessionIceImpl::SendMsg(const PhysicalUsbBufferIce& msg, const Ice::Current&)
{
    Channel* channel = m_session ? m_session->m_channel : nullptr;
    if (!channel) {
        ZLOG_ERROR("SendMsg - No channel to receive message");
        return;
    }
    channel->RecvMsg(msg);
}

} // namespace ZyrUsb
