#include "SenderUsbDevice.h"

#include "DeviceSessionIceImpl.h"

#include <PhysicalUsbDeviceSessionIceIntf.h>
#include <VirtualUsbDeviceSessionIceIntf.h>

namespace TestPeer {

namespace {

// The servant keeps a plain pointer to its session, which its base's session
// handle keeps alive.
class UsbServant final : public virtual ZyrUsb::VirtualUsbDeviceSessionIceIntf, private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit UsbServant(SenderDeviceSession* session) : DeviceSessionIceImpl(session), m_session(session) {}
    void SendMsg(const Ice::ByteSeq& message, const Ice::Current&) override
    {
        m_session->record("SendMsg", std::string(), message);
    }

private:
    SenderDeviceSession* m_session;
};

} // namespace

SenderUsbDevicePtr SenderUsbDevice::create(const Ice::CommunicatorPtr& communicator,
                                           const Ice::ObjectAdapterPtr& adapter, SenderState& state)
{
    SenderUsbDevicePtr device = new SenderUsbDevice(communicator, adapter, state, "Usb");
    device->serve(new UsbServant(device.get()));
    return device;
}

void SenderUsbDevice::sendMessage(const Ice::ByteSeq& message)
{
    peer<ZyrUsb::PhysicalUsbDeviceSessionIceIntfPrx>()->SendMsg(message);
    record("push.SendMsg", std::string(), message);
}

} // namespace TestPeer
