// Devices of this machine lent to the loopback test sender through a receiver
// session, end to end: the hot-plug notices the sender hears, its
// configuration, interface and pipe requests answered from the fake device's
// descriptors, and the device released again by switching USB off and by a
// disconnect, after a failed send too.
#include "UsbSenderLink.h"

#include "HotPlugAnnouncer.h"
#include "InjectorMsg.h"
#include "LogCapture.h"
#include "UsbManager.h"
#include "UsbPaths.h"
#include "UsbSession.h"
#include "UsbWire.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace UsbTestKit;
using namespace UsbWire;

namespace {

using UsbLending = SenderLink;

// The fixture has plugged device 3 already and device 5 joins it before USB is switched on, so
// both reach the sender through the listing of present devices. Device 7 comes later, over the
// hot-plug socket. The requests after that go to device 3, and each uses what the reply to the
// configuration request handed out.
TEST_F(UsbLending, plugged_devices_are_announced_and_answer_the_senders_requests)
{
    driver.plug(5, testDevice("3"));
    ASSERT_NE(session.createUsbSession(), nullptr);
    const TestPeer::SenderUsbDevicePtr half = usbHalf();
    ASSERT_TRUE(half);
    session.usbEnable(true);
    ASSERT_TRUE(half->waitForNotices(2));
    EXPECT_EQ(half->devices(), (std::vector<std::uint32_t>{3, 5}));
    // The second notice belongs to device 5. Its size field 0x26 is 38, the full count of bytes,
    // and the flags byte 03 has both low bits set.
    EXPECT_EQ(sender->log().calls("Usb.SendMsg").at(1).bytes,
              hex("26000000 01000000 02000000 01000000 0000 04000000 01000000 05000000 6d04 2bc5 03 000000"));

    // Plugged in later: through the hot-plug socket, flags 4 carry neither bit.
    driver.plug(7, testDevice("4"));
    // The arrival is announced again on each poll until the sender lists three devices, because
    // the outcome of a single announcement is not checked here.
    ASSERT_TRUE(waitUntil([&] {
        FakeUsb::announce(injectorMsg::DeviceArrived, driver.nodePath(7), UsbPaths::socketPath());
        return half->devices().size() == 3;
    }));
    const TestPeer::UsbNotice late = half->notices().at(2);
    EXPECT_TRUE(late.extended && late.devnum == 7 && late.event == 1 && late.flags == 0);

    // Each interface entry gives number, alternate setting and pipe count, so interface 0 is asked
    // for with two pipes and interface 1 with one.
    const Bytes configured = half->exchange(selectConfiguration(10, 3, 1, {{0, 0, 2}, {1, 0, 1}}));
    ASSERT_FALSE(configured.empty());
    EXPECT_EQ(urb(configured, Urb::Status, 8), 0u);
    EXPECT_NE(urb(configured, Urb::ConfigurationHandle, 8), 0u);

    // The request allows 64 bytes but the device has only three queued, so the reply must report
    // the length moved, 3, and carry just those bytes after the URB.
    fake.queueInData({9, 8, 7});
    const Bytes in = half->exchange(bulkRequest(11, 3, pipeHandle(configured, 0x81), true, 64));
    EXPECT_EQ(urb(in, Urb::TransferBufferLength, 8), 3u);
    EXPECT_EQ(Bytes(in.begin() + UrbAt + Urb::BulkTransferSize, in.end()), (Bytes{9, 8, 7}));
    const Bytes out = half->exchange(bulkRequest(12, 3, pipeHandle(configured, 0x02), false, 2, {5, 6}));
    EXPECT_EQ(urb(out, Urb::Status, 8), 0u);
    // The sender passes back the pipe handle from the configuration reply; the device must see the
    // endpoint address behind it.
    EXPECT_EQ(fake.transfers().back().record.pipe, 0x02u);
    EXPECT_EQ(fake.transfers().back().outData, (Bytes{5, 6}));

    const Bytes alternate = half->exchange(selectInterface(13, 3, {0, 1, 2}));
    EXPECT_EQ(urb(alternate, Urb::Status, 8), 0u);
    EXPECT_EQ(urb(alternate, Urb::SelectInterfaceRecord + 16, 8), 2u) << "pipes of alternate setting 1";
    // A pipe entry starts with a two-byte packet size, so the endpoint address is its third byte.
    EXPECT_EQ(urb(alternate, Urb::SelectInterfaceRecord + InterfaceRecordHead + 2, 1), 0x83u);
}

// The values index the name table in releaseName, so both must keep the same order.
enum class Release { SendFailure, UsbSwitchedOff, Disconnect };

// SenderLink is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class UsbRelease : public SenderLink, public ::testing::WithParamInterface<Release>
{
};

TEST_P(UsbRelease, frees_a_device_with_a_transfer_waiting_without_a_hang)
{
    ASSERT_NE(session.createUsbSession(), nullptr);
    const TestPeer::SenderUsbDevicePtr half = usbHalf();
    ASSERT_TRUE(half);
    const ZyrUsb::PhysicalUsbDeviceSessionIcePtr device = usbDeviceOfSession();
    ASSERT_TRUE(device);
    std::string path = driver.nodePath(3);
    // Counted before the device is lent, so a return to this number shows that its node was closed
    // again.
    const int nodesBefore = driver.openNodes();
    session.usbEnable(true);
    ASSERT_TRUE(half->waitForNotices(1));
    const Bytes configured = half->exchange(selectConfiguration(20, 3, 1, {{0, 0, 2}, {1, 0, 1}}));
    ASSERT_FALSE(configured.empty());
    // Sent without waiting for a reply, since no IN data is queued and the transfer stays pending
    // at the device.
    half->sendMessage(bulkRequest(21, 3, pipeHandle(configured, 0x81), true, 64)); // waits at the device
    ASSERT_TRUE(waitUntil([&] { return fake.pendingTransfers() == 1; }));

    TestSupport::LogCapture log(2);
    switch (GetParam()) {
    case Release::SendFailure: {
        // The connection is fetched before the drop, so that the wait below watches the very one
        // that gets closed.
        const Ice::ConnectionPtr pair = device->getRemoteOnewayProxy()->ice_getCachedConnection();
        half->dropConnection();
        ASSERT_TRUE(waitUntilClosed(pair));
        fake.queueInData({1, 2}); // the response thread's reply fails
        ASSERT_TRUE(waitUntil([&] { return !device->isAlive(); }));
        EXPECT_EQ(UsbManager::Instance()->CheckForDevice(path), 1) << "lent until the session goes";
        session.disconnect(DisconnectByReceiver);
        break;
    }
    case Release::UsbSwitchedOff:
        session.usbEnable(false);
        break;
    case Release::Disconnect:
        session.disconnect(DisconnectByReceiver);
        break;
    }
    EXPECT_TRUE(waitUntil([&] { return fake.unclaimed() && driver.openNodes() == nodesBefore; }));
    EXPECT_EQ(UsbManager::Instance()->CheckForDevice(path), 0);
    if (GetParam() == Release::SendFailure) {
        const std::vector<std::string> lines = log.lines();
        // Only lines naming SendMsg are counted, as the lost connection itself may be logged too.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("SendMsg") != std::string::npos; }),
                  1)
            << log.text();
        EXPECT_TRUE(log.contains("ERROR - SendMsg")) << log.text();
    } else {
        // The removal reaches the sender as a one-way message, after the device is freed here.
        EXPECT_TRUE(waitUntil([&] { return half->devices().empty(); })) << "the sender heard of the removal";
        EXPECT_EQ(log.text(), "");
    }
}

std::string releaseName(const ::testing::TestParamInfo<Release>& info)
{
    const char* const names[] = {"send_failure", "usb_switched_off", "disconnect"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, UsbRelease,
                         ::testing::Values(Release::SendFailure, Release::UsbSwitchedOff, Release::Disconnect),
                         releaseName);

} // namespace
