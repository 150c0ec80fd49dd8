/*
 * Drives a device factory through adding, removing, disconnecting and destruction, and checks that
 * its list of device sessions and its list of paired ones change as they should, also when a
 * session refuses to be destroyed. The recording devices share a journal that gets a device's id
 * when its destroy is tried, even if that fails, so the journal shows both which sessions were
 * reached and in what order. Tests about a connected factory first call pairWithSender, which
 * links it to a sender factory over a loopback pair. A device set to fail must be set back before
 * it is finally let go.
 */
#include "DeviceFactoryLists.h"
#include "LogCapture.h"
#include "SessionTestSupport.h"
#include "TestSenderPeer.h"

#include <gtest/gtest.h>

#include <IceUtil/UUID.h>

#include <stdexcept>

using namespace CoreTest;
using ZyrCore::DeviceSessionIntf;
using ZyrCore::DeviceSessionIntfPtr;
using TestSupport::Transport;

namespace {

// Keeps the order of the list, so comparing the result checks the order of the sessions as well as
// which ones are there.
std::vector<std::string> ids(const std::vector<DeviceSessionIntfPtr>& sessions)
{
    std::vector<std::string> result;
    for (const DeviceSessionIntfPtr& session : sessions)
        result.push_back(session->getSessionId());
    return result;
}

// A device factory with three recording device sessions, the first and the last
// of which have a counterpart; paired with a test sender factory on demand.
class DeviceFactoryTest : public ::testing::Test
{
protected:
    DeviceFactoryTest() : m_pair(Transport::Tcp)
    {
        m_factory = TestFactory::create(m_pair.receiver(), nullptr, {});
        for (int i = 0; i < 3; ++i) {
            // The test keeps its own handle to each device, so it can still read and change one
            // after the factory has dropped it.
            m_devices.push_back(new RecordingDevice(m_pair.receiver(), &m_journal));
            m_factory->addDeviceSession(m_devices.back());
        }
        // Device 1 stays out of the paired list, which gives the tests a session that is in one
        // list only.
        m_factory->addPairedDeviceSession(m_devices[0]);
        m_factory->addPairedDeviceSession(m_devices[2]);
    }

    ~DeviceFactoryTest() override
    {
        // A device still set to fail would make the factory's destroy meet an exception, and one
        // that leaves a destructor ends the whole test program.
        for (const RecordingDevicePtr& device : m_devices)
            device->failDestroy = false;
        m_factory->destroy();
        if (m_sender)
            m_sender->destroy();
    }

    void pairWithSender()
    {
        m_sender = TestSenderFactory::create(m_pair.sender(), m_pair.senderAdapter());
        // The proxy from listen() belongs to the sender's communicator, so it is rebuilt for the
        // receiver's before the factory uses it.
        m_factory->connect(rehome<ZyrCore::SessionIceIntfPrx>(m_pair.receiver(), m_sender->listen()), nullptr, "",
                           IceUtil::generateUUID(), IceUtil::generateUUID());
        // The sender's side may learn of the connection a moment later, so it is waited for. On
        // failure the assertion leaves only this helper.
        ASSERT_TRUE(waitUntil([&] { return m_sender->isConnected(); }));
    }

    std::string id(int i) const { return m_devices[static_cast<std::size_t>(i)]->getSessionId(); }

    LoopbackPair m_pair;
    TestFactoryPtr m_factory;
    TestSenderFactoryPtr m_sender;
    std::vector<RecordingDevicePtr> m_devices;
    std::vector<std::string> m_journal;
};

} // namespace

TEST_F(DeviceFactoryTest, lists_and_removes_device_sessions_by_id)
{
    EXPECT_EQ(ids(TestSupport::DeviceFactoryLists::deviceSessions(*m_factory)),
              (std::vector<std::string>{id(0), id(1), id(2)}));
    EXPECT_EQ(ids(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_factory)),
              (std::vector<std::string>{id(0), id(2)}));

    // An unknown id is no error: both lists keep their sizes and no device is touched.
    m_factory->removeDeviceSession("no such session");
    EXPECT_EQ(TestSupport::DeviceFactoryLists::deviceSessions(*m_factory).size(), 3u);
    EXPECT_EQ(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_factory).size(), 2u);
    EXPECT_TRUE(m_journal.empty());

    m_factory->removeDeviceSession(id(1)); // never paired
    EXPECT_EQ(m_journal, std::vector<std::string>{id(1)});
    EXPECT_EQ(ids(TestSupport::DeviceFactoryLists::deviceSessions(*m_factory)),
              (std::vector<std::string>{id(0), id(2)}));
    EXPECT_EQ(ids(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_factory)),
              (std::vector<std::string>{id(0), id(2)}));

    // Session 2 is in both lists, and one call takes it out of both.
    m_factory->removeDeviceSession(id(2));
    EXPECT_EQ(ids(TestSupport::DeviceFactoryLists::deviceSessions(*m_factory)),
              std::vector<std::string>{id(0)});
    EXPECT_EQ(ids(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_factory)),
              std::vector<std::string>{id(0)});
}

TEST_F(DeviceFactoryTest, a_failed_destroy_is_logged_keeps_its_session_listed_and_ends_the_disconnect)
{
    pairWithSender();
    TestSupport::LogCapture log(2);
    m_devices[2]->failDestroy = true;
    // The exception is logged and then passed on to the caller.
    EXPECT_THROW(m_factory->removeDeviceSession(id(2)), std::runtime_error);
    EXPECT_TRUE(log.contains("ERROR - DeviceFactoryIce::removeDeviceSession() Unhandled exception!"));
    EXPECT_FALSE(log.contains("device refused to go")); // the line names no exception
    // The two lists now differ: session 2 is still a device session, but its pairing is already
    // gone when its destroy throws.
    EXPECT_EQ(ids(TestSupport::DeviceFactoryLists::deviceSessions(*m_factory)),
              (std::vector<std::string>{id(0), id(1), id(2)}));
    EXPECT_EQ(ids(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_factory)),
              std::vector<std::string>{id(0)});

    // A disconnect ends at the first session that fails to go down: it and the
    // ones after it stay, and so does the factory's own pairing.
    m_devices[1]->failDestroy = true;
    // The failed removal has left the id of session 2 in the journal, which would hide whether the
    // disconnect reaches that session.
    m_journal.clear();
    EXPECT_THROW(m_factory->disconnect(), std::runtime_error);
    EXPECT_EQ(m_journal, (std::vector<std::string>{id(0), id(1)}));
    EXPECT_EQ(ids(TestSupport::DeviceFactoryLists::deviceSessions(*m_factory)),
              (std::vector<std::string>{id(1), id(2)}));
    // Session 0 has gone down and session 2 lost its pairing in the earlier removal, so nothing is
    // left here.
    EXPECT_TRUE(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_factory).empty());
    EXPECT_TRUE(m_factory->isConnected());
    EXPECT_TRUE(m_sender->isConnected());
}

TEST_F(DeviceFactoryTest, disconnect_takes_device_sessions_down_in_creation_order_then_the_pair)
{
    pairWithSender();
    EXPECT_TRUE(m_factory->isConnected());
    m_factory->disconnect();
    EXPECT_EQ(m_journal, (std::vector<std::string>{id(0), id(1), id(2)}));
    EXPECT_TRUE(TestSupport::DeviceFactoryLists::deviceSessions(*m_factory).empty());
    EXPECT_TRUE(TestSupport::DeviceFactoryLists::pairedDeviceSessions(*m_factory).empty());
    EXPECT_FALSE(m_factory->isConnected());
    // The factory's own state is checked at once, but the sender hears of the disconnect from the
    // other side and may need a moment.
    EXPECT_TRUE(waitUntil([&] { return !m_sender->isConnected(); }));
}

TEST_F(DeviceFactoryTest, alive_only_while_every_connected_device_session_is_alive)
{
    EXPECT_FALSE(m_factory->isAlive()); // its own pairing first
    pairWithSender();
    EXPECT_TRUE(m_factory->isAlive()); // devices not connected do not count
    // A device that is connected but not alive is enough to make the whole factory count as not
    // alive, even with its own pairing in order.
    m_devices[1]->fakeConnected = true;
    EXPECT_FALSE(m_factory->isAlive());
    m_devices[1]->fakeAlive = true;
    EXPECT_TRUE(m_factory->isAlive());
}

TEST_F(DeviceFactoryTest, traffic_is_the_sum_over_device_sessions)
{
    m_devices[0]->bytes = 10;
    m_devices[2]->bytes = 5;
    EXPECT_EQ(m_factory->getBytesSent(), 15);
    // Received is expected to be twice what was sent, 2 * (10 + 5) = 30, so a factory that mixed
    // up the two counters would be caught.
    EXPECT_EQ(m_factory->getBytesReceived(), 30);
    TestFactoryPtr empty = TestFactory::create(m_pair.receiver(), nullptr, {});
    EXPECT_EQ(empty->getBytesSent(), 0);
    EXPECT_EQ(empty->getBytesReceived(), 0);
    empty->destroy(); // breaks the hold of its never-registered servant
}

TEST_F(DeviceFactoryTest, second_connect_while_paired_does_nothing)
{
    pairWithSender();
    // Kept for comparison: if either later connect took effect, the factory would point to the
    // other sender.
    const ZyrCore::SessionIceIntfPrx peer = m_factory->getRemoteOnewayProxy();
    TestSenderFactoryPtr other = TestSenderFactory::create(m_pair.sender(), m_pair.senderAdapter());
    const ZyrCore::SessionIceIntfPrx otherProxy = rehome<ZyrCore::SessionIceIntfPrx>(m_pair.receiver(), other->listen());
    TestSupport::LogCapture log(5);
    m_factory->connect(otherProxy, nullptr, "", "a", "b");
    // The text form reaches the same test through the proxy form.
    m_factory->connect(otherProxy->ice_getEndpoints().front()->toString(),
                       Ice::identityToString(otherProxy->ice_getIdentity()), nullptr, "", "c", "d");
    EXPECT_EQ(m_factory->getRemoteOnewayProxy(), peer);
    // The repeated connects are passed over silently, without even a warning.
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(m_factory->getRemoteSessionId(), m_sender->getSessionId());
    EXPECT_FALSE(other->isConnected());
    other->destroy();
}

// The factory's destructor takes its device sessions down as its disconnect
// does; one that refuses to go is let go of, and the ones after it still go.
// Nothing leaves the destructor.
TEST(DeviceFactoryDestructor, lets_go_of_a_session_that_will_not_go_and_takes_down_the_rest)
{
    TestSupport::TestCommunicator communicator;
    std::vector<std::string> journal;
    std::vector<RecordingDevicePtr> devices;
    TestFactoryPtr factory = TestFactory::create(communicator.get(), nullptr, {});
    factory->destroy(); // its servant lets go of it: this handle is the last
    for (int i = 0; i < 3; ++i) {
        devices.push_back(new RecordingDevice(communicator.get(), &journal));
        factory->addDeviceSession(devices.back());
    }
    factory->addPairedDeviceSession(devices[1]);
    devices[1]->failDestroy = true;
    TestSupport::LogCapture log(2);

    // Drops the last handle, so the destructor runs here, before the journal is read.
    factory = nullptr;
    // All three ids are there: unlike a disconnect, which ends at the first failure, the
    // destructor goes on to session 2 after session 1 has refused.
    EXPECT_EQ(journal, (std::vector<std::string>{devices[0]->getSessionId(), devices[1]->getSessionId(),
                                                 devices[2]->getSessionId()}));
    EXPECT_TRUE(log.contains("ERROR - DeviceFactoryIce::removeDeviceSession() Unhandled exception!"));
    for (const RecordingDevicePtr& device : devices)
        EXPECT_EQ(device->__getRef(), 1) << "held by the test alone";
    // Set back before the vector lets go of the last handle to this device.
    devices[1]->failDestroy = false;
}

TEST(DeviceFactoryServant, translates_local_device_kinds_to_wire_values)
{
    TestSupport::TestCommunicator communicator;
    TestFactoryPtr factory = TestFactory::create(
        communicator.get(), nullptr,
        {DeviceSessionIntf::DeviceKind3, DeviceSessionIntf::DeviceKind9, DeviceSessionIntf::DeviceKind10});
    ZyrCore::DeviceFactoryIceImpl servant(factory);
    // The result follows the order the kinds were given in, and the numbers do not carry over:
    // kind 3 becomes type 0, kind 9 becomes type 10 and kind 10 becomes type 9.
    EXPECT_EQ(servant.getSupportedDeviceTypes(Ice::emptyCurrent),
              (ZyrCore::DeviceTypeSequence{ZyrCore::DeviceType0, ZyrCore::DeviceType10, ZyrCore::DeviceType9}));
    factory->destroy();
}
