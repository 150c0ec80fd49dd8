// The receiver's device factory of a session, paired with a stand-in of the
// sender's factory: the null device both ways, the sender's view of the
// factory, the channels that fail, a factory taken down during a create, and a
// sender that asks the factory while it makes a device.

#include "ClipboardDeviceSessionIce.h"
#include "DeviceFactoryLists.h"
#include "LogCapture.h"
#include "PhysicalAudioDeviceSessionIce.h"
#include "PhysicalUsbDeviceSessionIce.h"
#include "ReceiverSessionException.h"
#include "ReceiverSessionIce.h"
#include "ReceiverSessionIceImpl.h"
#include "SessionFixture.h"
#include "SessionTestSupport.h"
#include "VirtualAudioDeviceSessionIce.h"
#include "TestSenderPeer.h"

#include <NullPhysicalDeviceSessionIceIntf.h>
#include <ReceiverSessionIceIntf.h>

#include <gtest/gtest.h>

#include <IceUtil/UUID.h>

#include <algorithm>
#include <functional>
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
    NullDeviceTest() : m_pair(GetParam())
    {
        m_sender = TestSenderFactory::create(m_pair.sender(), m_pair.senderAdapter());
        m_senderProxy = m_sender->listen();
        m_adapter = m_pair.receiver()->createObjectAdapter("");
        m_adapter->activate();
        m_receiver = ZyrCore::ReceiverSessionIce::create(m_owner, m_pair.receiver(), m_adapter);
    }

    ~NullDeviceTest() override
    {
        m_receiver->destroy();
        m_sender->destroy();
    }

    void pair()
    {
        m_receiver->connect(rehome<ZyrCore::SessionIceIntfPrx>(m_pair.receiver(), m_senderProxy), m_adapter, "",
                            IceUtil::generateUUID(), IceUtil::generateUUID());
        ASSERT_TRUE(waitUntil([&] { return m_sender->isConnected(); }));
    }

    // The receiver's factory as the sender reaches it.
    template <class Prx>
    Prx receiverFactory()
    {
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

    SessionTest::LinkedSession m_owner;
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
    ASSERT_EQ(TestSupport::DeviceFactoryLists::deviceSessions(*m_receiver).size(), 1u);
    ASSERT_EQ(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_receiver).size(), 1u);
    ASSERT_EQ(m_sender->nullDevices().size(), 1u);
    const TestNullVirtualDevicePtr remote = m_sender->nullDevices().front();
    ASSERT_TRUE(waitUntil([&] { return remote->isConnected(); }));

    ::testing::internal::CaptureStdout();
    device->helloWorld();
    EXPECT_TRUE(waitUntil([&] { return remote->hellos == 1; }));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), ""); // the greeting is the sender's

    EXPECT_EQ(greetFromSender(remote), kGreeting);

    // Disabled: the local greeting sends nothing, the sender's still prints.
    device->disable();
    ASSERT_TRUE(waitUntil([&] { return !remote->isEnabled(); }));
    device->helloWorld();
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

    TestSupport::LogCapture log(5);
    factory->createVirtualChannel("", "");
    factory->createVirtualChannel("plugin", "x");
    EXPECT_TRUE(TestSupport::DeviceFactoryLists::deviceSessions(*m_receiver).empty());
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

    receiverFactory<ZyrCore::DeviceFactoryIceIntfPrx>()->removeDeviceSession(device->getSessionId());
    EXPECT_TRUE(TestSupport::DeviceFactoryLists::deviceSessions(*m_receiver).empty());
    EXPECT_TRUE(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_receiver).empty());
    EXPECT_FALSE(device->isConnected());
    EXPECT_TRUE(waitUntil([&] { return !remote->isConnected(); }));

    // The factories stay paired until the receiver's factory disconnects.
    EXPECT_TRUE(m_sender->isConnected());
    m_receiver->disconnect();
    EXPECT_TRUE(waitUntil([&] { return !m_sender->isConnected(); }));
}

// One way a device channel fails to come about, and what the factory does.
struct FailedChannel
{
    const char* name;
    std::function<void(ZyrCore::ReceiverSessionIce&)> create;
    bool senderAnswersNoDevice;
    bool senderAnswersIndirect;
    std::string caught;   // the exception's Ice type id, or its text
    std::string logLine;  // the one line written, empty for none
    bool paired;          // the device is also listed as paired
};

std::string caughtBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const IceUtil::Exception& e) {
        return e.ice_id();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "nothing";
}

TEST_P(NullDeviceTest, a_channel_that_fails_reaches_the_caller_and_stays_listed_unconnected)
{
    pair();
    const std::vector<FailedChannel> table{
        {"usb_refused", [](ZyrCore::ReceiverSessionIce& f) { f.createPhysicalUsbDevice(); }, false, false,
         "::ZyrCore::SessionAuthorizeException",
         "DEBUG - ReceiverSessionIce::createPhysicalUsbDevice() USB session not authorized!", false},
        {"clipboard_refused", [](ZyrCore::ReceiverSessionIce& f) { f.createClipboardDevice(); }, false, false,
         "::ZyrCore::SessionException", "ERROR - ReceiverSessionIce::createClipboardDevice() ", false},
        {"speaker_without_device", [](ZyrCore::ReceiverSessionIce& f) { f.createPhysicalAudioDevice(); }, true,
         false, "unable to create virtual audio device", "", false},
        {"microphone_without_device", [](ZyrCore::ReceiverSessionIce& f) { f.createVirtualMicDevice(); }, true,
         false, "unable to create remote mic device", "", false},
        {"clipboard_without_device", [](ZyrCore::ReceiverSessionIce& f) { f.createClipboardDevice(); }, true, false,
         "::IceUtil::NullHandleException", "ERROR - ReceiverSessionIce::createClipboardDevice() ", false},
        {"pairing_failed", [](ZyrCore::ReceiverSessionIce& f) { f.createPhysicalNullDevice(); }, false, true,
         "::Ice::NoEndpointException", "ERROR - ReceiverSessionIce::createPhysicalNullDevice() ", true},
    };
    for (const FailedChannel& c : table) {
        SCOPED_TRACE(c.name);
        m_sender->answerNoDevice = c.senderAnswersNoDevice;
        m_sender->answerIndirect = c.senderAnswersIndirect;
        const std::vector<ZyrCore::DeviceSessionIntfPtr> before = TestSupport::DeviceFactoryLists::deviceSessions(*m_receiver);
        const std::vector<ZyrCore::DeviceSessionIntfPtr> pairedBefore = TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_receiver);
        TestSupport::LogCapture log(5);
        EXPECT_EQ(caughtBy([&] { c.create(*m_receiver); }), c.caught);
        std::vector<std::string> lines;
        for (const std::string& line : log.lines())
            if (line.find("ReceiverSessionIce::") != std::string::npos)
                lines.push_back(line.substr(line.find(" - ") - 5));
        if (c.logLine.empty()) {
            EXPECT_TRUE(lines.empty()) << log.text();
        } else {
            ASSERT_EQ(lines.size(), 1u) << log.text();
            EXPECT_EQ(lines[0].substr(0, c.logLine.size()), c.logLine);
        }
        // The one new device session is listed, and listed as paired only
        // when its own pairing failed; it is not connected.
        const std::vector<ZyrCore::DeviceSessionIntfPtr> after = TestSupport::DeviceFactoryLists::deviceSessions(*m_receiver);
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_receiver).size(), pairedBefore.size() + (c.paired ? 1 : 0));
        EXPECT_FALSE(after.back()->isConnected());
    }
}

// The receiver's session ends the factory while the sender's answer is on its
// way: the create fails, nothing stays listed on either side, and the sender's
// half is gone.
TEST_P(NullDeviceTest, a_factory_taken_down_while_the_sender_makes_its_half_has_the_sender_remove_it)
{
    pair();
    m_sender->whileMaking = [this] { m_receiver->destroy(); };
    EXPECT_EQ(caughtBy([&] { m_receiver->createPhysicalNullDevice(); }), "::ZyrCore::SessionException");
    m_sender->whileMaking = nullptr;
    EXPECT_TRUE(TestSupport::DeviceFactoryLists::deviceSessions(*m_receiver).empty());
    ASSERT_EQ(m_sender->nullDevices().size(), 1u);
    EXPECT_TRUE(TestSupport::DeviceFactoryLists::deviceSessions(*m_sender).empty());
    EXPECT_TRUE(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_sender).empty());
    EXPECT_FALSE(m_sender->nullDevices().front()->isConnected());
}

TEST_P(NullDeviceTest, failed_greeting_is_printed_and_reaches_the_caller)
{
    pair();
    ZyrCore::NullPhysicalDeviceSessionIcePtr device = m_receiver->createPhysicalNullDevice();
    m_pair.receiver()->destroy();
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(device->helloWorld(), Ice::CommunicatorDestroyedException);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "NullPhysicalDeviceSessionIce::helloWorld() Ice::CommunicatorDestroyedException\n");
}

TEST_P(NullDeviceTest, unpaired_factory_lists_an_unpaired_device_that_stays_silent)
{
    ZyrCore::NullPhysicalDeviceSessionIcePtr device = m_receiver->createPhysicalNullDevice();
    EXPECT_FALSE(device->isConnected());
    EXPECT_EQ(TestSupport::DeviceFactoryLists::deviceSessions(*m_receiver).size(), 1u);
    EXPECT_TRUE(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_receiver).empty());
    ::testing::internal::CaptureStdout();
    device->helloWorld();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

INSTANTIATE_TEST_SUITE_P(Transports, NullDeviceTest, ::testing::Values(Transport::Tcp, Transport::Ssl),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             return std::string(TestSupport::transportName(info.param));
                         });

// The receiver's factory on a communicator with the receiver program's thread
// pools (four threads, each connection's calls and replies one at a time), and a
// sender that asks the receiver's factory for its device kinds while it makes a
// device (its pool has room to read the answer).
class SenderAsksWhileCreating : public ::testing::TestWithParam<Transport>
{
protected:
    SenderAsksWhileCreating()
        : m_receiverEnd(GetParam(), receiverPools()), m_senderEnd(GetParam(), {"Ice.ThreadPool.Server.Size=2"})
    {
        m_senderAdapter = m_senderEnd.get()->createObjectAdapterWithEndpoints("Sender", m_senderEnd.loopbackEndpoints());
        m_senderAdapter->activate();
        m_sender = TestSenderFactory::create(m_senderEnd.get(), m_senderAdapter);
        m_receiver = ZyrCore::ReceiverSessionIce::create(m_owner, m_receiverEnd.get(), nullptr);
    }
    ~SenderAsksWhileCreating() override
    {
        m_receiver->destroy();
        m_sender->destroy();
    }

    static std::vector<std::string> receiverPools()
    {
        std::vector<std::string> pools;
        for (const char* pool : {"Client", "Server"})
            for (const char* value : {"Size=4", "SizeMax=4", "Serialize=1"})
                pools.push_back(std::string("Ice.ThreadPool.") + pool + "." + value);
        return pools;
    }

    SessionTest::LinkedSession m_owner;
    TestSupport::TestCommunicator m_receiverEnd;
    TestSupport::TestCommunicator m_senderEnd;
    Ice::ObjectAdapterPtr m_senderAdapter;
    TestSenderFactoryPtr m_sender;
    ZyrCore::ReceiverSessionIcePtr m_receiver;
};

TEST_P(SenderAsksWhileCreating, the_sender_is_answered_and_the_device_is_made)
{
    // Were the factory's mutex held across the create call, the sender's
    // question would wait for it and the create call's reply behind the
    // question, until the time-out set here failed the create.
    m_receiver->setTimeout(20000);
    m_receiver->connect(rehome<ZyrCore::SessionIceIntfPrx>(m_receiverEnd.get(), m_sender->listen()), nullptr, "",
                        IceUtil::generateUUID(), IceUtil::generateUUID());
    ASSERT_TRUE(waitUntil([&] { return m_sender->isConnected(); }));
    m_sender->askReceiverFirst = true;
    ZyrCore::NullPhysicalDeviceSessionIcePtr device;
    ASSERT_NO_THROW(device = m_receiver->createPhysicalNullDevice());
    EXPECT_TRUE(device->isConnected());
    EXPECT_EQ(m_sender->receiverKinds(), ZyrCore::DeviceTypeSequence{ZyrCore::DeviceType10});
    EXPECT_EQ(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_receiver).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Transports, SenderAsksWhileCreating, ::testing::Values(Transport::Tcp, Transport::Ssl),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             return std::string(TestSupport::transportName(info.param));
                         });

TEST(NullDeviceIpv6, device_proxy_is_aimed_at_the_ipv6_address_of_the_factory_connection)
{
    std::unique_ptr<LoopbackPair> pair;
    try {
        pair.reset(new LoopbackPair(Transport::Tcp, "tcp -h \"::1\" -p 0"));
    } catch (const Ice::Exception&) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    TestSenderFactoryPtr sender = TestSenderFactory::create(pair->sender(), pair->senderAdapter());
    SessionTest::LinkedSession owner;
    ZyrCore::ReceiverSessionIcePtr receiver = ZyrCore::ReceiverSessionIce::create(owner, pair->receiver(), nullptr);
    receiver->connect(rehome<ZyrCore::SessionIceIntfPrx>(pair->receiver(), sender->listen()), nullptr, "",
                      IceUtil::generateUUID(), IceUtil::generateUUID());
    ZyrCore::NullPhysicalDeviceSessionIcePtr device = receiver->createPhysicalNullDevice();
    EXPECT_TRUE(device->isConnected());
    EXPECT_NE(device->getRemoteOnewayProxy()->ice_toString().find("-h \"::1\""), std::string::npos);
    device->helloWorld();
    EXPECT_TRUE(waitUntil([&] { return sender->nullDevices().front()->hellos == 1; }));
    receiver->destroy();
    sender->destroy();
}

// The sender's view of the factory's servant: one device kind, 10 on the wire;
// the servant holds the factory as a session, a device factory and the
// receiver's factory.
TEST(ReceiverFactoryServant, offers_one_device_kind_and_holds_the_factory_three_times)
{
    TestSupport::TestCommunicator communicator;
    SessionTest::LinkedSession owner;
    ZyrCore::ReceiverSessionIcePtr receiver = ZyrCore::ReceiverSessionIce::create(owner, communicator.get(), nullptr);
    const int held = receiver->__getRef();
    {
        ZyrCore::ReceiverSessionIceImpl servant(receiver);
        EXPECT_EQ(receiver->__getRef(), held + 3);
        // As the sender reaches it: through the servant's Slice interface.
        ZyrCore::ReceiverSessionIceIntf& asServed = servant;
        EXPECT_EQ(asServed.getSupportedDeviceTypes(Ice::emptyCurrent),
                  ZyrCore::DeviceTypeSequence{ZyrCore::DeviceType10});
    }
    EXPECT_EQ(receiver->__getRef(), held);
    receiver->destroy();
}
