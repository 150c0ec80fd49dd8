#pragma once

#include "DeviceFactoryIce.h"
#include "DeviceFactoryIceImpl.h"
#include "DeviceSessionIce.h"
#include "DeviceSessionIceImpl.h"

#include <DeviceFactoryIceIntf.h>
#include <NullVirtualDeviceSessionIceIntf.h>
#include <SenderSessionIceIntf.h>

#include <atomic>
#include <functional>
#include <vector>

namespace CoreTest {

// The sender's half of the null device: its servant counts the greetings.
class TestNullVirtualDevice final : public ZyrCore::DeviceSessionIce
{
public:
    static IceUtil::Handle<TestNullVirtualDevice> create(const Ice::CommunicatorPtr& communicator,
                                                         const Ice::ObjectAdapterPtr& adapter);
    std::atomic<int> hellos{0};

private:
    using DeviceSessionIce::DeviceSessionIce;
};
typedef IceUtil::Handle<TestNullVirtualDevice> TestNullVirtualDevicePtr;

// A stand-in for the sender's device factory, passive side of every pairing:
// it listens on the sender's adapter, makes null devices on request, refuses USB
// with SessionAuthorizeException and every other kind with SessionException, or
// answers those with no device (answerNoDevice). It offers the local kinds 3, 9
// and 10. With askReceiverFirst it asks the receiver's factory for its device
// kinds before it makes a null device, as a sender may. With answerIndirect it
// answers a null device by an adapter name with no endpoints, which the
// receiver cannot reach, so that its pairing fails;
// whileMaking runs on the dispatch thread once a null device is made, before the
// answer goes back.
class TestSenderFactory final : public ZyrCore::DeviceFactoryIce
{
public:
    static IceUtil::Handle<TestSenderFactory> create(const Ice::CommunicatorPtr& communicator,
                                                     const Ice::ObjectAdapterPtr& adapter);

    // Registers the factory's servant; its proxy, for the receiver to pair with.
    ZyrCore::SenderSessionIceIntfPrx listen();
    // A new null device, registered and listed; the proxy of its servant.
    ZyrCore::NullVirtualDeviceSessionIceIntfPrx createVirtualNullDevice();
    std::vector<TestNullVirtualDevicePtr> nullDevices() const;

    std::atomic<bool> answerNoDevice{false};
    std::atomic<bool> askReceiverFirst{false};
    std::atomic<bool> answerIndirect{false};
    std::function<void()> whileMaking;
    // The receiver's answer when askReceiverFirst is set.
    ZyrCore::DeviceTypeSequence receiverKinds() const;

private:
    TestSenderFactory(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter);

    std::vector<TestNullVirtualDevicePtr> m_nullDevices;
    ZyrCore::DeviceTypeSequence m_receiverKinds;
};
typedef IceUtil::Handle<TestSenderFactory> TestSenderFactoryPtr;

// A device factory of the receiver's kind with its lists open to the test.
class TestFactory final : public ZyrCore::DeviceFactoryIce
{
public:
    static IceUtil::Handle<TestFactory> create(const Ice::CommunicatorPtr& communicator,
                                               const Ice::ObjectAdapterPtr& adapter,
                                               const std::vector<ZyrCore::DeviceSessionIntf::DeviceType>& kinds);
    using DeviceFactoryIce::addDeviceSession;
    using DeviceFactoryIce::addPairedDeviceSession;

private:
    using DeviceFactoryIce::DeviceFactoryIce;
};
typedef IceUtil::Handle<TestFactory> TestFactoryPtr;

} // namespace CoreTest
