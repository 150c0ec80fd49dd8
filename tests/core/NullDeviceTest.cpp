/*
 * Drives the receiver's null device against a test sender in the same process, over real loopback
 * connections, checking greetings, switching, removal, refusals and failures. The fixture builds
 * both factories unpaired; a test that needs a link calls pair() first and then asks the
 * receiver's factory for a device. Calls made by the receiver take effect on the sender
 * asynchronously, so sender state is polled with waitUntil, while receiver state is checked
 * directly. Printed greetings are compared through captured stdout, which both sides share.
 */
#include "LogCapture.h"
#include "ReceiverSessionIce.h"
#include "SessionTestSupport.h"
#include "TestSenderPeer.h"

#include <NullPhysicalDeviceSessionIceIntf.h>
#include <ReceiverSessionIceIntf.h>

#include <gtest/gtest.h>

#include <IceUtil/UUID.h>

#include <memory>

using namespace CoreTest;
using TestSupport::Transport;

namespace {

const char* const kGreeting = "NullPhysicalDeviceSessionIce::helloWorld(): Hello World!\n";

// The receiver's device factory paired with a test sender's factory, the receiver
// side served by an adapter of its own as the receiver's Ice facade gives it.
class NullDeviceTest : public ::testing::TestWithParam<Transport>
{
protected:
    // The sender has to be listening before a test can pair, because pair() connects to the proxy
    // stored here. The receiver's adapter has no name and no endpoints, so the sender can call
    // back only over the connection the receiver opens.
    NullDeviceTest() : m_pair(GetParam())
    {
        m_sender = TestSenderFactory::create(m_pair.sender(), m_pair.senderAdapter());
        m_senderProxy = m_sender->listen();
        m_adapter = m_pair.receiver()->createObjectAdapter("");
        m_adapter->activate();
        m_receiver = ZyrCore::ReceiverSessionIce::create(m_pair.receiver(), m_adapter);
    }

    // The body runs before the members are destroyed, so both factories go while the pair still
    // exists. One test has already destroyed the receiver's communicator by this point.
    ~NullDeviceTest() override
    {
        m_receiver->destroy();
        m_sender->destroy();
    }

    // connect() returning says nothing about the sender's side yet, hence the wait. A failed
    // ASSERT leaves only this helper; the calling test carries on.
    void pair()
    {
        // A proxy belongs to the communicator that made it, so the sender's proxy is moved to the
        // receiver's communicator before use.
        m_receiver->connect(rehome<ZyrCore::SessionIceIntfPrx>(m_pair.receiver(), m_senderProxy), m_adapter, "",
                            IceUtil::generateUUID(), IceUtil::generateUUID());
        ASSERT_TRUE(waitUntil([&] { return m_sender->isConnected(); }));
    }

    // The receiver's factory as the sender reaches it.
    template <class Prx>
    Prx receiverFactory()
    {
        // An unchecked cast asks the peer nothing, so a wrong interface shows up only when an
        // operation is called. One test relies on this to call a sender operation on the
        // receiver's factory.
        return Prx::uncheckedCast(m_sender->getRemoteTwowayProxy());
    }

    // The sender greets the receiver's null device, two-way so that the greeting
    // has been printed when the call returns; what the receiver printed.
    static std::string greetFromSender(const TestNullVirtualDevicePtr& device)
    {
        ::testing::internal::CaptureStdout();
        ZyrCore::NullPhysicalDeviceSessionIceIntfPrx::uncheckedCast(device->getRemoteTwowayProxy())->helloWorld();
        return ::testing::internal::GetCapturedStdout();
    }

    // Declared first, so it is constructed before the members that use it and destroyed after
    // them.
    LoopbackPair m_pair;
    TestSenderFactoryPtr m_sender;
    ZyrCore::SenderSessionIceIntfPrx m_senderProxy;
    Ice::ObjectAdapterPtr m_adapter;
    ZyrCore::ReceiverSessionIcePtr m_receiver;
};

} // namespace

TEST_P(NullDeviceTest, null_device_made_through_the_sender_factory_greets_both_ways)
{
    pair();
    ZyrCore::NullPhysicalDeviceSessionIcePtr device = m_receiver->createPhysicalNullDevice();
    EXPECT_TRUE(device->isConnected());
    EXPECT_EQ(device->isSecure(), GetParam() == Transport::Ssl);
    ASSERT_EQ(m_receiver->getDeviceSessions().size(), 1u);
    ASSERT_EQ(m_receiver->getPairedDeviceSessions().size(), 1u);
    ASSERT_EQ(m_sender->nullDevices().size(), 1u);
    // front() is valid because the assertion above has stopped the test unless there is exactly
    // one device.
    const TestNullVirtualDevicePtr remote = m_sender->nullDevices().front();
    ASSERT_TRUE(waitUntil([&] { return remote->isConnected(); }));

    ::testing::internal::CaptureStdout();
    // The greeting travels one-way, so the capture stays open until the sender has counted it;
    // ending it sooner could miss output printed late.
    device->helloWorld();
    EXPECT_TRUE(waitUntil([&] { return remote->hellos == 1; }));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), ""); // the greeting is the sender's

    EXPECT_EQ(greetFromSender(remote), kGreeting);

    // Disabled: the local greeting sends nothing, the sender's still prints.
    device->disable();
    ASSERT_TRUE(waitUntil([&] { return !remote->isEnabled(); }));
    device->helloWorld();
    // This round trip replaces a sleep: a greeting wrongly sent while disabled would have gone out
    // ahead of this question, so the count below should still be 1 once the answer is back.
    EXPECT_EQ(device->getRemoteSessionId(), remote->getSessionId()); // after the one-way, if any
    EXPECT_EQ(remote->hellos, 1);
    EXPECT_EQ(greetFromSender(remote), kGreeting);

    // The common device answers of the receiver's servant.
    ZyrCore::DeviceSessionIceIntfPrx asDevice = ZyrCore::DeviceSessionIceIntfPrx::uncheckedCast(
        remote->getRemoteTwowayProxy());
    EXPECT_EQ(asDevice->getDeviceName(), "Unknown");
    EXPECT_EQ(asDevice->getDeviceId(), "Unknown");
    EXPECT_EQ(asDevice->getDeviceDescription().name, "");
    EXPECT_TRUE(asDevice->ice_isA("::ZyrCore::DeviceSessionIceIntf"));
    // The proxy was cast to the base interface, but the servant still reports its most derived
    // type.
    EXPECT_EQ(asDevice->ice_id(), "::ZyrCore::NullPhysicalDeviceSessionIceIntf");
}

TEST_P(NullDeviceTest, sender_sees_the_receiver_factory_interface)
{
    pair();
    auto factory = receiverFactory<ZyrCore::ReceiverSessionIceIntfPrx>();
    EXPECT_EQ(factory->ice_id(), "::ZyrCore::ReceiverSessionIceIntf");
    EXPECT_TRUE(factory->ice_isA("::ZyrCore::DeviceFactoryIceIntf"));
    EXPECT_TRUE(factory->ice_isA("::ZyrCore::SessionIceIntf"));
    EXPECT_FALSE(factory->ice_isA("::ZyrCore::SenderSessionIceIntf"));
    EXPECT_EQ(factory->getSupportedDeviceTypes(), ZyrCore::DeviceTypeSequence{ZyrCore::DeviceType10});

    // Level 5 lets DEBUG lines through too, so an empty text further down means that nothing at
    // all was logged.
    TestSupport::LogCapture log(5);
    // Both requests are accepted without effect: no exception, no device session, no log line. The
    // calls are two-way, so the checks can follow at once.
    factory->createVirtualChannel("", "");
    factory->createVirtualChannel("plugin", "x");
    EXPECT_TRUE(m_receiver->getDeviceSessions().empty());
    EXPECT_EQ(log.text(), "");
    EXPECT_THROW(receiverFactory<ZyrCore::SenderSessionIceIntfPrx>()->createVirtualNullDevice(),
                 Ice::OperationNotExistException);

    // The receiver's factory of the sender, seen from the receiver.
    EXPECT_EQ(ZyrCore::DeviceFactoryIceIntfPrx::uncheckedCast(m_receiver->getRemoteTwowayProxy())
                  ->getSupportedDeviceTypes(),
              (ZyrCore::DeviceTypeSequence{ZyrCore::DeviceType0, ZyrCore::DeviceType10, ZyrCore::DeviceType9}));
}

TEST_P(NullDeviceTest, sender_removing_a_device_session_takes_the_channel_down)
{
    pair();
    ZyrCore::NullPhysicalDeviceSessionIcePtr device = m_receiver->createPhysicalNullDevice();
    const TestNullVirtualDevicePtr remote = m_sender->nullDevices().front();
    ASSERT_TRUE(waitUntil([&] { return remote->isConnected(); }));

    // The call is two-way, so the receiver has already dropped the session when it returns; only
    // the sender's device needs a wait.
    receiverFactory<ZyrCore::DeviceFactoryIceIntfPrx>()->removeDeviceSession(device->getSessionId());
    EXPECT_TRUE(m_receiver->getDeviceSessions().empty());
    EXPECT_TRUE(m_receiver->getPairedDeviceSessions().empty());
    EXPECT_FALSE(device->isConnected());
    EXPECT_TRUE(waitUntil([&] { return !remote->isConnected(); }));

    // The factories stay paired until the receiver's factory disconnects.
    EXPECT_TRUE(m_sender->isConnected());
    m_receiver->disconnect();
    EXPECT_TRUE(waitUntil([&] { return !m_sender->isConnected(); }));
}

TEST_P(NullDeviceTest, refused_channel_reaches_the_caller_as_its_type_and_is_dropped)
{
    pair();
    TestSupport::LogCapture log(5);
    // Made directly instead of through the factory's own method, so that the same unpaired device
    // can be offered to both refused calls.
    ZyrCore::NullPhysicalDeviceSessionIcePtr device =
        ZyrCore::NullPhysicalDeviceSessionIce::create(m_pair.receiver(), m_receiver->adapterForDevices());
    // The lambda picks the sender operation to call, and the string is the name that appears in
    // the log line. This refusal is logged as DEBUG, the next one as ERROR.
    EXPECT_THROW(m_receiver->createDeviceSession(
                     device, "createPhysicalUsbDevice",
                     [](const ZyrCore::SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx {
                         return sender->createVirtualUsbDevice();
                     },
                     true),
                 ZyrCore::SessionAuthorizeException);
    EXPECT_TRUE(log.contains("DEBUG - ReceiverSessionIce::createPhysicalUsbDevice(): session not authorized"));
    EXPECT_TRUE(m_receiver->getDeviceSessions().empty());

    EXPECT_THROW(m_receiver->createDeviceSession(
                     device, "createClipboardDevice",
                     [](const ZyrCore::SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx {
                         return sender->createClipboardDevice();
                     }),
                 ZyrCore::SessionException);
    EXPECT_TRUE(log.contains("ERROR - ReceiverSessionIce::createClipboardDevice(): "));
    EXPECT_TRUE(m_receiver->getDeviceSessions().empty());
}

TEST_P(NullDeviceTest, failed_greeting_is_printed_and_reaches_the_caller)
{
    pair();
    ZyrCore::NullPhysicalDeviceSessionIcePtr device = m_receiver->createPhysicalNullDevice();
    // The device is still paired when its communicator goes, so the greeting is attempted and
    // fails inside Ice, unlike the silent return of an unpaired device.
    m_pair.receiver()->destroy();
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(device->helloWorld(), Ice::CommunicatorDestroyedException);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "NullPhysicalDeviceSessionIce::helloWorld() Ice::CommunicatorDestroyedException\n");
}

TEST_P(NullDeviceTest, unpaired_factory_lists_an_unpaired_device_that_stays_silent)
{
    // Without pair() the device is still created and listed, but counts as unpaired.
    ZyrCore::NullPhysicalDeviceSessionIcePtr device = m_receiver->createPhysicalNullDevice();
    EXPECT_FALSE(device->isConnected());
    EXPECT_EQ(m_receiver->getDeviceSessions().size(), 1u);
    EXPECT_TRUE(m_receiver->getPairedDeviceSessions().empty());
    ::testing::internal::CaptureStdout();
    device->helloWorld();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

INSTANTIATE_TEST_SUITE_P(Transports, NullDeviceTest, ::testing::Values(Transport::Tcp, Transport::Ssl),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             // The returned text becomes the test name's suffix, so it must be
                             // unique per transport and use only letters, digits and underscores.
                             return std::string(TestSupport::transportName(info.param));
                         });

TEST(NullDeviceIpv6, device_proxy_is_aimed_at_the_ipv6_address_of_the_factory_connection)
{
    // Held by pointer so that construction can fail inside the try block while the pair outlives
    // it. The skip returns from the test, so the pointer is set from there on.
    std::unique_ptr<LoopbackPair> pair;
    try {
        pair.reset(new LoopbackPair(Transport::Tcp, "tcp -h \"::1\" -p 0"));
    } catch (const Ice::Exception&) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    TestSenderFactoryPtr sender = TestSenderFactory::create(pair->sender(), pair->senderAdapter());
    ZyrCore::ReceiverSessionIcePtr receiver = ZyrCore::ReceiverSessionIce::create(pair->receiver(), nullptr);
    receiver->connect(rehome<ZyrCore::SessionIceIntfPrx>(pair->receiver(), sender->listen()), nullptr, "",
                      IceUtil::generateUUID(), IceUtil::generateUUID());
    ZyrCore::NullPhysicalDeviceSessionIcePtr device = receiver->createPhysicalNullDevice();
    EXPECT_TRUE(device->isConnected());
    // Ice puts quotes around a host that contains colons, so the search text includes them.
    EXPECT_NE(device->getRemoteOnewayProxy()->ice_toString().find("-h \"::1\""), std::string::npos);
    device->helloWorld();
    EXPECT_TRUE(waitUntil([&] { return sender->nullDevices().front()->hellos == 1; }));
    // No fixture cleans up here, so both factories are destroyed by hand before the pair goes out
    // of scope.
    receiver->destroy();
    sender->destroy();
}
