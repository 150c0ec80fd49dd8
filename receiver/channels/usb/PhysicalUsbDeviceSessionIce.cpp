#include "PhysicalUsbDeviceSessionIce.h"

#include "DeviceSessionIceImpl.h"
#include "IUsbChannel.h"
#include "ReceiverSessionIce.h"
#include "UsbManager.h"

#include <PhysicalUsbDeviceSessionIceIntf.h>

#include <Ice/Ice.h>

namespace ZyrUsb {

namespace {

// Servant of the USB half: the sender's messages, dropped until the session
// hands them to its connection.
class UsbServant final : public virtual PhysicalUsbDeviceSessionIceIntf, private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit UsbServant(const ZyrCore::SessionIntfPtr& session) : DeviceSessionIceImpl(session) {}
    void SendMsg(const PhysicalUsbBufferIce&, const Ice::Current&) override {}
};

// Holds the session's connection at the USB manager for the channel's life.
// Messages for the sender are dropped until the session carries them.
class SessionUsbChannel final : public IUsbChannel
{
public:
    explicit SessionUsbChannel(const std::string& identity) : m_identity(identity)
    {
        UsbManager::Instance()->AddConnection(*this);
    }
    ~SessionUsbChannel() override { UsbManager::Instance()->RemoveConnection(*this); }
    const std::string& get_identity() const override { return m_identity; }
    void SendMsg(UsbProtocolMsg&) override {}

private:
    const std::string m_identity;
};

} // namespace

PhysicalUsbDeviceSessionIcePtr PhysicalUsbDeviceSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                                                   const Ice::ObjectAdapterPtr& adapter)
{
    PhysicalUsbDeviceSessionIcePtr session = new PhysicalUsbDeviceSessionIce(communicator, adapter);
    session->setServant(new UsbServant(session));
    session->m_channel.reset(new SessionUsbChannel(session->getSessionId()));
    return session;
}

PhysicalUsbDeviceSessionIce::PhysicalUsbDeviceSessionIce(const Ice::CommunicatorPtr& communicator,
                                                         const Ice::ObjectAdapterPtr& adapter)
    : DeviceSessionIce(communicator, adapter)
{
}

PhysicalUsbDeviceSessionIce::~PhysicalUsbDeviceSessionIce()
{
    m_channel.reset();
}

bool PhysicalUsbDeviceSessionIce::isSupported()
{
    return UsbManager::Instance()->IsUsbSupported();
}

void PhysicalUsbDeviceSessionIce::destroy()
{
    m_channel.reset();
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
