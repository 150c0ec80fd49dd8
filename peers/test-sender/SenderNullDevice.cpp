/*
 * Lets the receiver greet the sender's null device and the other way round. create() builds the
 * session and gives it a servant; the servant turns each incoming helloWorld into a log entry,
 * while helloReceiver() calls the receiver's half.
 */
#include "SenderNullDevice.h"

#include "DeviceSessionIceImpl.h"

#include <NullPhysicalDeviceSessionIceIntf.h>
#include <NullVirtualDeviceSessionIceIntf.h>

namespace TestPeer {

namespace {

// The servant keeps a plain pointer to its session, which its base's session
// handle keeps alive.
class NullServant final : public virtual ZyrCore::NullVirtualDeviceSessionIceIntf,
                          private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit NullServant(SenderDeviceSession* session) : DeviceSessionIceImpl(session), m_session(session) {}
    void helloWorld(const Ice::Current&) override { m_session->record("helloWorld"); }

private:
    SenderDeviceSession* m_session;
};

} // namespace

SenderNullDevicePtr SenderNullDevice::create(const Ice::CommunicatorPtr& communicator,
                                             const Ice::ObjectAdapterPtr& adapter,
                                             SenderState& state)
{
    SenderNullDevicePtr device = new SenderNullDevice(communicator, adapter, state, "Null");
    // The device is already in a handle when the servant takes its raw pointer, so a reference is
    // counted before the servant's base makes its own.
    device->serve(new NullServant(device.get()));
    return device;
}

void SenderNullDevice::helloReceiver()
{
    peer<ZyrCore::NullPhysicalDeviceSessionIceIntfPrx>()->helloWorld();
    record("helloReceiver");
}

} // namespace TestPeer
