/*
 * Plays the sending side of a pairing: a factory that a receiver can call over Ice to ask for
 * devices. Requests reach SenderFactoryServant, which passes the null device request to
 * TestSenderFactory and turns the other kinds down. The factory then makes a device session, puts
 * its servant on the adapter and answers with a two-way proxy. Flags set by the test bend this
 * path, and what it records is shared between dispatch and test threads under m_mutex. TestFactory
 * is the plain counterpart, with the device kinds its caller lists.
 */
#include "TestSenderPeer.h"

#include <IceUtil/UUID.h>

namespace CoreTest {

namespace {

// Adds only the greeting, which it counts on the device; the remaining session operations come
// from DeviceSessionIceImpl. That base is private, so users of the servant go through the Ice
// interface.
class NullVirtualServant final : public virtual ZyrCore::NullVirtualDeviceSessionIceIntf,
                                 private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit NullVirtualServant(const TestNullVirtualDevicePtr& device)
        : DeviceSessionIceImpl(device), m_device(device.get())
    {
    }
    void helloWorld(const Ice::Current&) override { ++m_device->hellos; }

private:
    TestNullVirtualDevice* m_device; // kept alive by the servant's session handle
};

class SenderFactoryServant final : public virtual ZyrCore::SenderSessionIceIntf,
                                   public ZyrCore::DeviceFactoryIceImpl
{
public:
    explicit SenderFactoryServant(const TestSenderFactoryPtr& factory)
        : DeviceFactoryIceImpl(factory), m_factory(factory.get())
    {
    }

    ZyrCore::NullVirtualDeviceSessionIceIntfPrx createVirtualNullDevice(const Ice::Current&) override
    {
        return m_factory->createVirtualNullDevice();
    }
    ZyrAudio::VirtualAudioDeviceSessionIceIntfPrx createVirtualAudioDevice(const Ice::Current&) override
    {
        // With answerNoDevice set this returns normally, and the caller gets a null proxy instead
        // of an exception.
        refuse<ZyrCore::SessionException>();
        return nullptr;
    }
    ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx createPhysicalMicDevice(const Ice::Current&) override
    {
        refuse<ZyrCore::SessionException>();
        return nullptr;
    }
    ZyrKeybdMouse::KeybdMouseSessionIceIntfPrx createKeybdMouseDevice(const Ice::Current&) override
    {
        refuse<ZyrCore::SessionException>();
        return nullptr;
    }
    ZyrUsb::VirtualUsbDeviceSessionIceIntfPrx createVirtualUsbDevice(const Ice::Current&) override
    {
        refuse<ZyrCore::SessionAuthorizeException>();
        return nullptr;
    }
    ZyrClipboard::ClipboardDeviceSessionIceIntfPrx createClipboardDevice(const Ice::Current&) override
    {
        refuse<ZyrCore::SessionException>();
        return nullptr;
    }
    ZyrCore::VirtualChannelSessionIceIntfPrx createVirtualChannel(const std::string&, const Ice::Current&) override
    {
        // Does not look at answerNoDevice, so a channel request ends in an exception in either
        // mode.
        throw ZyrCore::SessionException();
    }

private:
    // Throws Refusal unless the factory answers with no device.
    template <class Refusal>
    void refuse() const
    {
        if (!m_factory->answerNoDevice)
            throw Refusal();
    }

    TestSenderFactory* m_factory; // kept alive by the servant's session handle
};

} // namespace

TestNullVirtualDevicePtr TestNullVirtualDevice::create(const Ice::CommunicatorPtr& communicator,
                                                       const Ice::ObjectAdapterPtr& adapter)
{
    TestNullVirtualDevicePtr device = new TestNullVirtualDevice(communicator, adapter);
    device->setServant(new NullVirtualServant(device));
    return device;
}

TestSenderFactoryPtr TestSenderFactory::create(const Ice::CommunicatorPtr& communicator,
                                               const Ice::ObjectAdapterPtr& adapter)
{
    TestSenderFactoryPtr factory = new TestSenderFactory(communicator, adapter);
    factory->setServant(new SenderFactoryServant(factory));
    return factory;
}

TestSenderFactory::TestSenderFactory(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter)
    : DeviceFactoryIce(communicator, adapter)
{
    addSupportedDeviceType(ZyrCore::DeviceSessionIntf::DeviceKind3);
    addSupportedDeviceType(ZyrCore::DeviceSessionIntf::DeviceKind9);
    addSupportedDeviceType(ZyrCore::DeviceSessionIntf::DeviceKind10);
}

ZyrCore::SenderSessionIceIntfPrx TestSenderFactory::listen()
{
    // The UUID gives each call a fresh identity, so several factories can share one adapter, which
    // rejects a duplicate. The proxy is made two-way because the create calls return values, which
    // one-way calls cannot.
    return ZyrCore::SenderSessionIceIntfPrx::uncheckedCast(
        createServant("", "Sender", "SenderFactory-" + IceUtil::generateUUID())->ice_twoway());
}

ZyrCore::NullVirtualDeviceSessionIceIntfPrx TestSenderFactory::createVirtualNullDevice()
{
    // Needs a paired receiver. The remote call is made without m_mutex, so other threads can use
    // the factory meanwhile; if it throws, no device is made.
    if (askReceiverFirst) {
        // Over the factories' own connection, while the receiver waits for this answer.
        const ZyrCore::DeviceTypeSequence kinds =
            ZyrCore::DeviceFactoryIceIntfPrx::uncheckedCast(getRemoteTwowayProxy())->getSupportedDeviceTypes();
        IceUtil::RecMutex::Lock lock(m_mutex);
        m_receiverKinds = kinds;
    }
    Ice::ObjectPrx proxy;
    {
        IceUtil::RecMutex::Lock lock(m_mutex);
        TestNullVirtualDevicePtr device = TestNullVirtualDevice::create(m_communicator, m_adapter);
        proxy = device->createServant("", "Sender", IceUtil::generateUUID());
        // An indirect answer is neither registered nor listed, so nullDevices() does not grow
        // although the caller gets a proxy.
        if (answerIndirect) {
            // An object adapter's name in place of the endpoints, which the
            // receiver has no locator to resolve.
            device->removeServant();
            proxy = proxy->ice_adapterId("Nowhere");
        } else {
            addDeviceSession(device);
            addPairedDeviceSession(device);
            m_nullDevices.push_back(device);
        }
    }
    // Runs after the lock is released and before the answer goes out, so the hook can see the new
    // device through nullDevices() while the receiver is still waiting. If it throws, the device
    // stays registered.
    if (whileMaking)
        whileMaking();
    return ZyrCore::NullVirtualDeviceSessionIceIntfPrx::uncheckedCast(proxy->ice_twoway());
}

std::vector<TestNullVirtualDevicePtr> TestSenderFactory::nullDevices() const
{
    // The copy lets a test walk the list while further requests add to it, and its handles keep
    // the devices alive.
    IceUtil::RecMutex::Lock lock(m_mutex);
    return m_nullDevices;
}

ZyrCore::DeviceTypeSequence TestSenderFactory::receiverKinds() const
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    return m_receiverKinds;
}

TestFactoryPtr TestFactory::create(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter,
                                   const std::vector<ZyrCore::DeviceSessionIntf::DeviceType>& kinds)
{
    TestFactoryPtr factory = new TestFactory(communicator, adapter);
    for (ZyrCore::DeviceSessionIntf::DeviceType kind : kinds)
        factory->addSupportedDeviceType(kind);
    factory->setServant(new ZyrCore::DeviceFactoryIceImpl(factory));
    return factory;
}

} // namespace CoreTest
