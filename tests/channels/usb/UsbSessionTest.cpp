// The receiver's USB device session and its channel against the loopback test
// sender: whole messages in both directions, what becomes of a broken one the
// sender sends, what is sent when, and what a failed send does and leaves.
#include "UsbSenderLink.h"

#include "Channel.h"
#include "LogCapture.h"
#include "UsbManager.h"
#include "UsbProtocolMsg.h"
#include "UsbWire.h"

#include <DeviceFactoryIceIntf.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace UsbTestKit;
using namespace UsbWire;

namespace {

const char* const DispatchText = "ERROR - virtual void Connection::dispatch(UsbProtocolMsg*)";

// A USB message (type 4) of size bytes whose sequence number tells it apart,
// in a block with extra bytes after it that must never be sent.
std::unique_ptr<UsbProtocolMsg> tagged(std::uint32_t tag, std::size_t size)
{
    Bytes block(size + 8, 0xEE);
    std::fill(block.begin(), block.begin() + static_cast<long>(size), 0);
    put(block, MsgSizeAt, 4, size);
    put(block, VersionAt, 4, 1);
    put(block, MsgTypeAt, 4, UsbMessage);
    put(block, SequenceNumAt, 4, tag);
    return std::unique_ptr<UsbProtocolMsg>(new UsbProtocolMsg(block.data(), block.size()));
}

// What the sender's half received, as the call log's descriptions.
std::vector<std::string> received(TestPeer::TestSender& sender)
{
    std::vector<std::string> lines;
    for (const TestPeer::RecordedCall& call : sender.log().calls("Usb.SendMsg"))
        lines.push_back(call.arguments);
    return lines;
}

using UsbSession = SenderLink;

TEST_F(UsbSession, a_lent_device_is_announced_and_its_configuration_is_selected_over_the_pair)
{
    const ZyrUsb::PhysicalUsbDeviceSessionIcePtr device = pairUsbDevice();
    const TestPeer::SenderUsbDevicePtr half = usbHalf();
    ASSERT_TRUE(half);
    EXPECT_EQ(half->getRemoteTwowayProxy()->ice_id(), "::ZyrUsb::PhysicalUsbDeviceSessionIceIntf");

    std::string three = driver.nodePath(3);

    UsbManager::Instance()->AddDevice(three, device->getSessionId());
    ASSERT_TRUE(half->waitForNotices(1));
    EXPECT_EQ(sender->log().calls("Usb.SendMsg").at(0).bytes,
              hex("36000000 01000000 02000000 01000000 1400 01000000 01000000 03000000 6d04 2bc5 0000"
                  "000000000000000000000000000000000000"));
    EXPECT_EQ(half->devices(), std::vector<std::uint32_t>{3});

    const Bytes reply = half->exchange(selectConfiguration(41, 3, 1, {{0, 0, 2}, {1, 0, 1}}));
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(get(reply, SequenceNumAt, 4), 41u);
    EXPECT_EQ(urb(reply, Urb::Status, 8), 0u);
    EXPECT_NE(pipeHandle(reply, 0x81), pipeHandle(reply, 0x02));
    for (const TestPeer::RecordedCall& call : sender->log().calls("Usb.SendMsg"))
        EXPECT_EQ(get(call.bytes, MsgSizeAt, 4), call.bytes.size()) << "one whole message per call";
}

TEST_F(UsbSession, messages_from_three_threads_at_once_arrive_whole_and_each_threads_in_order)
{
    const ZyrUsb::PhysicalUsbDeviceSessionIcePtr device = pairUsbDevice();
    const TestPeer::SenderUsbDevicePtr half = usbHalf();
    ASSERT_TRUE(half);
    const int perThread = 50;
    std::vector<std::thread> threads;
    for (std::uint32_t t = 1; t <= 3; ++t)
        threads.emplace_back([&, t] {
            for (std::uint32_t i = 0; i < perThread; ++i)
                device->m_channel->SendMsg(*tagged(t * 1000 + i, 16 + (i % 7) * 5));
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(sender->log().waitFor("Usb.SendMsg", 3 * perThread));
    std::map<std::uint32_t, std::uint32_t> next{{1, 0}, {2, 0}, {3, 0}};
    for (const TestPeer::RecordedCall& call : sender->log().calls("Usb.SendMsg")) {
        ASSERT_EQ(get(call.bytes, MsgSizeAt, 4), call.bytes.size()) << "exactly MsgSize bytes of the block";
        const std::uint32_t tag = static_cast<std::uint32_t>(get(call.bytes, SequenceNumAt, 4));
        EXPECT_EQ(tag % 1000, next[tag / 1000]++) << "thread " << tag / 1000;
    }
}

TEST_F(UsbSession, nothing_is_sent_by_a_session_not_paired_or_disabled)
{
    TestSupport::LogCapture log(5);
    const ZyrUsb::PhysicalUsbDeviceSessionIcePtr unpaired =
        ZyrUsb::PhysicalUsbDeviceSessionIce::create(SessionTest::facadeCommunicator(), nullptr);
    unpaired->m_channel->SendMsg(*tagged(1, 16));

    const ZyrUsb::PhysicalUsbDeviceSessionIcePtr device = pairUsbDevice();
    const TestPeer::SenderUsbDevicePtr half = usbHalf();
    ASSERT_TRUE(half);
    device->disable();
    device->m_channel->SendMsg(*tagged(2, 16));
    device->enable();
    device->m_channel->SendMsg(*tagged(3, 16));
    // One connection, in order: once the third is in, the second would be too.
    ASSERT_TRUE(sender->log().waitFor("Usb.SendMsg"));
    EXPECT_EQ(received(*sender), std::vector<std::string>{"type 4"});
    EXPECT_EQ(get(sender->log().calls("Usb.SendMsg").at(0).bytes, SequenceNumAt, 4), 3u);
    EXPECT_FALSE(log.contains("SendMsg")) << log.text();
    unpaired->destroy();
}

TEST_F(UsbSession, the_senders_messages_reach_the_usb_stack_only_whole)
{
    const ZyrUsb::PhysicalUsbDeviceSessionIcePtr device = pairUsbDevice();
    const TestPeer::SenderUsbDevicePtr half = usbHalf();
    ASSERT_TRUE(half);
    std::string three = driver.nodePath(3);
    UsbManager::Instance()->AddDevice(three, device->getSessionId());
    ASSERT_TRUE(half->waitForNotices(1));

    struct Case
    {
        const char* what;
        std::size_t declared; // the header's size field
        std::size_t received;
    };
    const Bytes request = selectConfiguration(50, 3, 1, {{0, 0, 2}, {1, 0, 1}});
    const std::vector<Case> cases{
        {"nothing", 0, 0},
        {"less than a header", 10, 10},
        {"a header claiming more", request.size() + 1, request.size()},
    };
    for (const Case& c : cases) {
        Bytes message = request;
        message.resize(c.received);
        if (c.received >= 4)
            put(message, MsgSizeAt, 4, c.declared);
        TestSupport::LogCapture log(2);
        half->sendMessage(message); // two-way: handled when it returns
        EXPECT_TRUE(log.contains(DispatchText + std::string(" - Invalid message size"))) << c.what << ": " << log.text();
    }
    EXPECT_TRUE(half->waitForReply(50, std::chrono::milliseconds(0)).empty());
    EXPECT_FALSE(half->exchange(request).empty()) << "the whole request is answered";
}

TEST_F(UsbSession, a_failed_send_is_logged_once_and_the_devices_stay_until_the_session_goes)
{
    const ZyrUsb::PhysicalUsbDeviceSessionIcePtr device = pairUsbDevice();
    const TestPeer::SenderUsbDevicePtr half = usbHalf();
    ASSERT_TRUE(half);
    UsbManager* manager = UsbManager::Instance();
    std::string three = driver.nodePath(3);
    manager->AddDevice(three, device->getSessionId());
    ASSERT_TRUE(half->waitForNotices(1));
    const Ice::ConnectionPtr pair = device->getRemoteOnewayProxy()->ice_getCachedConnection();
    half->dropConnection();
    ASSERT_TRUE(waitUntilClosed(pair));

    TestSupport::LogCapture log(5);
    device->m_channel->SendMsg(*tagged(1, 16)); // not sent again, nor over a new connection
    device->m_channel->SendMsg(*tagged(2, 16));
    EXPECT_FALSE(device->isAlive());
    // The session's own watch may log the lost connection too; the send is logged once.
    std::vector<std::string> sends;
    for (const std::string& line : log.lines()) {
        if (line.find("SendMsg") != std::string::npos)
            sends.push_back(line);
    }
    ASSERT_EQ(sends.size(), 1u) << log.text();
    const std::string line = sends[0];
    EXPECT_NE(line.find("ERROR - SendMsg"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 9), "Exception") << "the exception right after the name: " << line;
    EXPECT_EQ(received(*sender), std::vector<std::string>{"arrived 3 046d:c52b"});
    std::string path = driver.nodePath(3);
    EXPECT_EQ(manager->CheckForDevice(path), 1) << "lent until the session goes";

    device->destroy();
    EXPECT_TRUE(waitUntil([&] { return manager->CheckForDevice(path) == 0 && fake.unclaimed(); }));
    // The session's connection is gone: no device is lent to it again, and
    // what the sender would still send finds no connection.
    manager->AddDevice(path, device->getSessionId());
    EXPECT_EQ(manager->CheckForDevice(path), 0);
    TestSupport::LogCapture afterwards(2);
    device->m_channel->RecvMsg(hex("10000000 01000000 04000000 01000000"));
    EXPECT_TRUE(afterwards.contains("ERROR - void Channel::RecvMsg(const ZyrUsb::PhysicalUsbBufferIce&) - no connection"));
}

// The sender may take its USB device session away through the device factory
// while the receiver session, which keeps its own handle on it, goes on: the
// devices lent through it come back at once, and a device plugged after that
// is not taken from this machine for a sender that no longer listens.
TEST_F(UsbSession, a_session_the_sender_removes_gives_its_devices_back_at_once)
{
    const ZyrUsb::PhysicalUsbDeviceSessionIcePtr device = pairUsbDevice(); // held on, as the session's wrapper does
    const TestPeer::SenderUsbDevicePtr half = usbHalf();
    ASSERT_TRUE(half);
    UsbManager* manager = UsbManager::Instance();
    std::string path = driver.nodePath(3);
    manager->AddDevice(path, device->getSessionId());
    ASSERT_TRUE(half->waitForNotices(1));
    ASSERT_EQ(manager->CheckForDevice(path), 1);

    ZyrCore::DeviceFactoryIceIntfPrx::uncheckedCast(sender->deviceFactory()->getRemoteTwowayProxy()->ice_twoway())
        ->removeDeviceSession(device->getSessionId());
    EXPECT_TRUE(waitUntil([&] { return manager->CheckForDevice(path) == 0 && fake.unclaimed(); }))
        << "the device is this machine's again";
    manager->AddDevice(path, device->getSessionId());
    EXPECT_EQ(manager->CheckForDevice(path), 0) << "lent to a session that is gone";
}

} // namespace
