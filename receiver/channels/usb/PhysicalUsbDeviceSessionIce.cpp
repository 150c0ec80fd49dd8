#include "PhysicalUsbDeviceSessionIce.h"

#include "DeviceSessionIceImpl.h"
#include "ReceiverSessionIce.h"
#include "UsbManager.h"

#include <PhysicalUsbDeviceSessionIceIntf.h>

#include <Ice/Ice.h>

namespace ZyrUsb {

namespace {

// Servant of the USB half: the sender's messages, dropped until the USB message
// protocol lands.
class UsbServant final : public virtual PhysicalUsbDeviceSessionIceIntf, private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit UsbServant(const ZyrCore::SessionIntfPtr& session) : DeviceSessionIceImpl(session) {}
    void SendMsg(const PhysicalUsbBufferIce&, const Ice::Current&) override {}
};

} // namespace

PhysicalUsbDeviceSessionIcePtr PhysicalUsbDeviceSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                                                   const Ice::ObjectAdapterPtr& adapter)
{
    PhysicalUsbDeviceSessionIcePtr session = new PhysicalUsbDeviceSessionIce(communicator, adapter);
    session->setServant(new UsbServant(session));
    UsbManager::Instance()->registerConnection(session->getSessionId());
    return session;
}

PhysicalUsbDeviceSessionIce::PhysicalUsbDeviceSessionIce(const Ice::CommunicatorPtr& communicator,
                                                         const Ice::ObjectAdapterPtr& adapter)
    : DeviceSessionIce(communicator, adapter)
{
}

PhysicalUsbDeviceSessionIce::~PhysicalUsbDeviceSessionIce() = default;

bool PhysicalUsbDeviceSessionIce::isSupported()
{
    return UsbManager::Instance()->isRegistered();
}

void PhysicalUsbDeviceSessionIce::destroy()
{
    UsbManager::Instance()->unregisterConnection(getSessionId());
    DeviceSessionIce::destroy();
}

} // namespace ZyrUsb

// The device factory's USB operation; the sender's refusal is expected and
// logged at DEBUG only.
ZyrUsb::PhysicalUsbDeviceSessionIcePtr ZyrCore::ReceiverSessionIce::createPhysicalUsbDevice()
{
    const ZyrUsb::PhysicalUsbDeviceSessionIcePtr device =
        ZyrUsb::PhysicalUsbDeviceSessionIce::create(m_communicator, adapterForDevices());
    createDeviceSession(
        device, "createPhysicalUsbDevice",
        [](const SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx { return sender->createVirtualUsbDevice(); },
        true);
    return device;
}
