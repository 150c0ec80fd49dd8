/*
 * Answers the receiver's requests to create devices and keeps the devices made. A call passes the
 * MissingOperations interceptor and then FactoryServant, which logs it and asks the factory for a
 * device of the matching type; the receiver gets a two-way proxy, a null proxy or an exception.
 * create sets the servant, so listen, which gives out the factory's proxy, comes after it. m_mutex
 * guards the list of devices, and the mutex in the sender state guards the script.
 */
#include "SenderDeviceFactory.h"

#include "DeviceFactoryIceImpl.h"
#include "MissingOperations.h"

#include <IceUtil/UUID.h>

namespace TestPeer {

namespace {

// Proxy of a made device, two-way, typed as the create operation answers it.
template <class Proxy> Proxy answer(const SenderDeviceSessionPtr& device)
{
    // uncheckedCast does not ask the device for its type, so the Proxy named in a create operation
    // must match the device's servant. The proxy is turned two-way because one-way calls cannot
    // return results.
    return Proxy::uncheckedCast(device->selfOnewayProxy()->ice_twoway());
}

class FactoryServant final : public virtual ZyrCore::SenderSessionIceIntf, public ZyrCore::DeviceFactoryIceImpl
{
public:
    explicit FactoryServant(SenderDeviceFactory* factory) : DeviceFactoryIceImpl(factory), m_factory(factory) {}

    ZyrCore::NullVirtualDeviceSessionIceIntfPrx createVirtualNullDevice(const Ice::Current&) override
    {
        return make<ZyrCore::NullVirtualDeviceSessionIceIntfPrx, SenderNullDevice>("createVirtualNullDevice");
    }
    ZyrAudio::VirtualAudioDeviceSessionIceIntfPrx createVirtualAudioDevice(const Ice::Current&) override
    {
        return make<ZyrAudio::VirtualAudioDeviceSessionIceIntfPrx, SenderSpeakerDevice>("createVirtualAudioDevice");
    }
    ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx createPhysicalMicDevice(const Ice::Current&) override
    {
        return make<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx, SenderMicDevice>("createPhysicalMicDevice");
    }
    ZyrKeybdMouse::KeybdMouseSessionIceIntfPrx createKeybdMouseDevice(const Ice::Current&) override
    {
        return make<ZyrKeybdMouse::KeybdMouseSessionIceIntfPrx, SenderKeybdMouseDevice>("createKeybdMouseDevice");
    }
    ZyrUsb::VirtualUsbDeviceSessionIceIntfPrx createVirtualUsbDevice(const Ice::Current&) override
    {
        return make<ZyrUsb::VirtualUsbDeviceSessionIceIntfPrx, SenderUsbDevice>("createVirtualUsbDevice");
    }
    ZyrClipboard::ClipboardDeviceSessionIceIntfPrx createClipboardDevice(const Ice::Current&) override
    {
        return make<ZyrClipboard::ClipboardDeviceSessionIceIntfPrx, SenderClipboardDevice>("createClipboardDevice");
    }
    ZyrCore::VirtualChannelSessionIceIntfPrx createVirtualChannel(const std::string& channelName,
                                                                  const Ice::Current&) override
    {
        // No plug-in channel exists on either side of this system.
        m_factory->record("createVirtualChannel", channelName);
        throw ZyrCore::SessionException();
    }

private:
    template <class Proxy, class Device> Proxy make(const std::string& operation)
    {
        // Logged first, so a request that ends in an exception or without a device still shows in
        // the log.
        m_factory->record(operation);
        const IceUtil::Handle<Device> device = m_factory->make<Device>(operation);
        return device ? answer<Proxy>(device) : Proxy();
    }

    SenderDeviceFactory* m_factory; // kept alive by the servant's session handle
};

} // namespace

SenderDeviceFactoryPtr SenderDeviceFactory::create(const Ice::CommunicatorPtr& communicator,
                                                   const Ice::ObjectAdapterPtr& adapter, SenderState& state)
{
    // This handle keeps the factory alive while the servant and its own session handle are set up.
    SenderDeviceFactoryPtr factory = new SenderDeviceFactory(communicator, adapter, state);
    // Behind the interceptor, so a script can take create operations away as an
    // older sender lacks them.
    factory->setServant(new MissingOperations(new FactoryServant(factory.get()), state));
    return factory;
}

SenderDeviceFactory::SenderDeviceFactory(const Ice::CommunicatorPtr& communicator,
                                         const Ice::ObjectAdapterPtr& adapter, SenderState& state)
    : DeviceFactoryIce(communicator, adapter), m_state(state)
{
    m_sessionName = "TestSenderDeviceFactory";
    addSupportedDeviceType(ZyrCore::DeviceSessionIntf::DeviceKind10);
}

ZyrCore::SenderSessionIceIntfPrx SenderDeviceFactory::listen()
{
    // The UUID gives each call its own identity, so several factories can share an adapter without
    // clashing.
    return ZyrCore::SenderSessionIceIntfPrx::uncheckedCast(
        createServant("", "TestSender", "SenderDeviceFactory-" + IceUtil::generateUUID())->ice_twoway());
}

void SenderDeviceFactory::record(const std::string& operation, const std::string& arguments)
{
    m_state.log.add("DeviceFactory." + operation, arguments);
}

// True means go on and make the device, also for an operation the script does not mention; false
// means answer without one. With createClipboardDevice set to NoDevice this returns false; with
// SessionException it throws.
bool SenderDeviceFactory::refuseIfScripted(const std::string& operation)
{
    DeviceRefusal refusal = DeviceRefusal::None;
    {
        std::lock_guard<std::mutex> lock(m_state.mutex);
        const auto it = m_state.script.deviceRefusals.find(operation);
        if (it != m_state.script.deviceRefusals.end())
            refusal = it->second;
    }
    if (refusal == DeviceRefusal::SessionAuthorizeException)
        throw ZyrCore::SessionAuthorizeException();
    if (refusal == DeviceRefusal::SessionException)
        throw ZyrCore::SessionException();
    return refusal != DeviceRefusal::NoDevice;
}

Ice::ObjectPrx SenderDeviceFactory::enter(const SenderDeviceSessionPtr& device)
{
    // One lock over all the steps, so devices() never sees a device half entered. The mutex is
    // recursive, so a method called below may take it again on this thread.
    IceUtil::RecMutex::Lock lock(m_mutex);
    const Ice::ObjectPrx proxy = device->createServant("", "TestSender", IceUtil::generateUUID());
    addDeviceSession(device);
    addPairedDeviceSession(device);
    m_devices.push_back(device);
    return proxy;
}

std::vector<SenderDeviceSessionPtr> SenderDeviceFactory::devices() const
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    // Returns a copy of the handles: the caller can walk it without the lock, and the devices in
    // it stay alive as long as it is held.
    return m_devices;
}

} // namespace TestPeer
