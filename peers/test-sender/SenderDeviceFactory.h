#pragma once

#include "SenderDevices.h"
#include "SenderState.h"

#include "DeviceFactoryIce.h"

#include <SenderSessionIceIntf.h>

#include <vector>

namespace TestPeer {

// The sender's device factory, ZyrCore::SenderSessionIceIntf: a device factory of
// the session framework that the receiver's factory pairs with (passively, as the
// sender's side), and that makes the sender's half of each device channel on
// request, registered on the sender's adapter and listed as paired, unless the
// script refuses that operation. Offers the local device kind 10 (wire value 9).
// The receiver's create calls arrive on dispatch threads; tests read the devices
// from theirs (everything under the session mutex).
class SenderDeviceFactory final : public ZyrCore::DeviceFactoryIce
{
public:
    static IceUtil::Handle<SenderDeviceFactory> create(const Ice::CommunicatorPtr& communicator,
                                                       const Ice::ObjectAdapterPtr& adapter, SenderState& state);

    // Registers the factory's servant on the adapter; the proxy the sender's main
    // interface hands out.
    ZyrCore::SenderSessionIceIntfPrx listen();

    // Makes, registers and lists one device of kind T (a SenderDevices class) for
    // the create operation `operation`; throws the scripted refusal, if any, and
    // makes none (null) when the script answers the operation with no device.
    template <class T> IceUtil::Handle<T> make(const std::string& operation);

    // Writes "DeviceFactory.<operation>" to the call log.
    void record(const std::string& operation, const std::string& arguments = std::string());

    // Every device made through this factory, oldest first.
    std::vector<SenderDeviceSessionPtr> devices() const;
    // The newest device of kind T, or null.
    template <class T> IceUtil::Handle<T> latest() const
    {
        const std::vector<SenderDeviceSessionPtr> all = devices();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            const IceUtil::Handle<T> device = IceUtil::Handle<T>::dynamicCast(*it);
            if (device)
                return device;
        }
        return 0;
    }

private:
    SenderDeviceFactory(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter,
                        SenderState& state);
    // Throws SessionException or SessionAuthorizeException when the script says
    // so; false when it has the operation answered with no device.
    bool refuseIfScripted(const std::string& operation);
    // Registers device, lists it and answers its proxy.
    Ice::ObjectPrx enter(const SenderDeviceSessionPtr& device);

    SenderState& m_state;
    std::vector<SenderDeviceSessionPtr> m_devices;
};

typedef IceUtil::Handle<SenderDeviceFactory> SenderDeviceFactoryPtr;

template <class T> IceUtil::Handle<T> SenderDeviceFactory::make(const std::string& operation)
{
    if (!refuseIfScripted(operation))
        return 0;
    const IceUtil::Handle<T> device = T::create(m_communicator, m_adapter, m_state);
    enter(device);
    return device;
}

} // namespace TestPeer
