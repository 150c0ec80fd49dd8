// The USB manager: registration with the driver, the device list, lending
// devices to sessions, its connections, and a device's whole road from the
// hot-plug socket to bulk and control transfers and back out.
#include "Channel.h"
#include "Connection.h"
#include "LogCapture.h"
#include "UsbManager.h"
#include "UsbPaths.h"
#include "UsbTestKit.h"
#include "UsbWire.h"

#include "HotPlugAnnouncer.h"
#include "InjectorMsg.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

using namespace UsbTestKit;
using namespace UsbWire;


// The manager is a single shared instance, so every case prepares the fake driver first and relies
// on Destroy() before it, which makes the next Instance() register afresh. An unsupported driver
// or an absent proc directory is a normal answer and logs nothing; a control node that cannot be
// opened is an error.
TEST(UsbManager, registration_finds_out_whether_this_process_owns_the_driver)
{
    FakeUsb::FakeUsbDriver driver;
    {
        TestSupport::LogCapture log(2);
        EXPECT_TRUE(UsbManager::Instance()->IsUsbSupported());
        EXPECT_EQ(driver.openNodes(), 1) << "the control node stays open";
        UsbManager::Destroy();
        EXPECT_EQ(driver.openNodes(), 0);

        driver.setOwner(::getpid() + 1);
        EXPECT_FALSE(UsbManager::Instance()->IsUsbSupported());
        EXPECT_EQ(driver.openNodes(), 1) << "kept open whoever owns the driver";
        UsbManager::Destroy();

        // The owner is still the foreign process here, so the answer is false as before; the count
        // of zero open nodes is what tells this case apart.
        driver.setProcDirectory(false);
        EXPECT_FALSE(UsbManager::Instance()->IsUsbSupported());
        EXPECT_EQ(driver.openNodes(), 0);
        UsbManager::Destroy();
        EXPECT_EQ(log.text(), "");
    }
    // The proc directory has to be back, or registration would not get as far as opening the
    // control node.
    driver.setProcDirectory(true);
    driver.setControlNode(false);
    TestSupport::LogCapture log(2);
    EXPECT_FALSE(UsbManager::Instance()->IsUsbSupported());
    EXPECT_TRUE(log.contains("ERROR - virtual void UsbManager::Register() - failed to open ostrelusb"));
}

TEST(UsbManager, enumeration_announces_the_listed_devices_that_no_session_holds)
{
    FakeUsb::FakeUsbDriver driver;
    driver.plug(3, testDevice());
    driver.plug(4, testDevice());
    PairedChannel channel;
    UsbManager* manager = UsbManager::Instance();
    std::string three = driver.nodePath(3);
    // Device 3 is lent before the listing is read, so enumeration must pass over it although the
    // list names it.
    manager->AddDevice(three, channel.get_identity());
    SessionStandIn session;
    // Of these lines only 4 is both a usable number and free: 12x has a trailing letter, the path
    // is no number, and forty sevens are far too long for one.
    driver.writeDevicesList("3\n4\n12x\n../../etc/passwd\n" + std::string(40, '7') + "\n");
    manager->EnumerateDevices();
    EXPECT_EQ(session.notices(), std::vector<std::string>{"+" + driver.nodePath(4)});

    TestSupport::LogCapture log(2);
    std::remove((driver.procDirectory() + "devices").c_str());
    manager->EnumerateDevices();
    EXPECT_TRUE(log.contains("ERROR - virtual void UsbManager::EnumerateDevices() - failed to find usb_remote proc file"));
}

// The message counts of the two channels show who was told: the first goes to 1 on lending and to
// 2 on removal, while the second stays at 0 throughout.
TEST(UsbManager, a_device_is_lent_to_one_session_at_most)
{
    FakeUsb::FakeUsbDriver driver;
    driver.plug(3, testDevice());
    PairedChannel first, second;
    UsbManager* manager = UsbManager::Instance();
    std::string path = driver.nodePath(3);
    TestSupport::LogCapture log(2);
    manager->AddDevice(path, "nobody");
    EXPECT_EQ(log.text(), "") << "an unknown session is no error";
    EXPECT_EQ(manager->CheckForDevice(path), 0);
    manager->AddDevice(path, first.get_identity());
    manager->AddDevice(path, second.get_identity());
    EXPECT_EQ(manager->CheckForDevice(path), 1);
    EXPECT_EQ(first.count(), 1u) << "announced to the first session's sender";
    EXPECT_EQ(second.count(), 0u) << "and to no other";

    // Unlike AddDevice, which ignores an unknown session quietly, removal for one is logged as an
    // error.
    manager->RemoveAllDevices("nobody");
    EXPECT_TRUE(log.contains("ERROR - virtual void UsbManager::RemoveAllDevices(const std::string&) - failed to find "
                             "channel"));
    manager->RemoveAllDevices(second.get_identity());
    EXPECT_EQ(manager->CheckForDevice(path), 1) << "the other session's devices stay";
    manager->RemoveAllDevices(first.get_identity());
    EXPECT_EQ(manager->CheckForDevice(path), 0);
    EXPECT_EQ(first.count(), 2u) << "and its removal announced";
}

// The second channel is built on the same session and so under the same identity, which already
// has a connection. It must work without one, and its destruction at the end of the inner scope
// must not take down the connection registered by the first.
TEST(UsbManager, a_second_channel_of_one_session_gets_no_connection_and_takes_none_away)
{
    FakeUsb::FakeUsbDriver driver;
    driver.plug(3, testDevice());
    PairedChannel first;
    std::string path = driver.nodePath(3);
    UsbManager::Instance()->AddDevice(path, first.get_identity());
    {
        TestSupport::LogCapture log(2);
        Channel second(*first.session());
        EXPECT_TRUE(log.contains("ERROR - Channel::Channel(ZyrUsb::PhysicalUsbDeviceSessionIce&) - failed to add "
                                 "connection"));
        // The request names device 3, the one lent through the first channel, yet it must not find
        // its way to that channel's connection.
        second.RecvMsg(controlMessage(DisableDevice, 3, DisableDeviceSize));
        EXPECT_TRUE(log.contains("ERROR - void Channel::RecvMsg(const ZyrUsb::PhysicalUsbBufferIce&) - no connection"));
    }
    EXPECT_EQ(UsbManager::Instance()->CheckForDevice(path), 1) << "the first channel's connection lives on";
}

TEST(UsbManager, device_info_file_name_is_the_devices_proc_entry)
{
    FakeUsb::FakeUsbDriver driver;
    UsbManager* manager = UsbManager::Instance();
    // The number is what follows the /dev/ostrelusb prefix, here 12. A path of 4 characters is
    // shorter than the 14 of the prefix and throws instead of giving a file name.
    std::string twelve = "/dev/ostrelusb12", tooShort = "/dev";
    EXPECT_EQ(manager->DeviceInfoFileName(twelve), "/proc/driver/ostrelusb/12");
    EXPECT_THROW(manager->DeviceInfoFileName(tooShort), std::out_of_range);
}

TEST(UsbManager, a_device_plugged_through_the_hot_plug_socket_is_used_and_removed)
{
    FakeUsb::FakeUsbDriver driver;
    FakeUsb::FakeUsbDevice& fake = driver.plug(5, testDevice());
    PairedChannel channel;
    UsbManager* manager = UsbManager::Instance();
    SessionStandIn session(channel.get_identity());
    manager->HotPlugEnable(true);
    auto send = [&](const Bytes& message) {
        // The count is taken before the request goes in, so a reply that arrives before the wait
        // begins is still found: with one message present, the reply is the one at index 1.
        const std::size_t before = channel.count();
        channel.channel().RecvMsg(message);
        return channel.waitForMessage(before);
    };

    // Plugged: announced to the sender.
    ASSERT_TRUE(waitUntil([&] {
        return FakeUsb::announce(injectorMsg::DeviceArrived, driver.nodePath(5), UsbPaths::socketPath());
    }));
    const Bytes arrival = channel.waitForMessage(0);
    ASSERT_EQ(arrival.size(), ConnectSize);
    EXPECT_EQ(get(arrival, EventAt, 4), 1u);
    EXPECT_EQ(get(arrival, ConnectDeviceNumAt, 4), 5u);

    // Configured from its descriptors.
    const Bytes configured = send(selectConfiguration(1, 5, 1, {{0, 0, 2}, {1, 0, 1}}));
    ASSERT_EQ(urb(configured, Urb::Status, 8), 0u);
    // The interface records begin 44 bytes into the URB. A record has a 24-byte head and 32 bytes
    // for each pipe, so interface 0 with two pipes takes 88 bytes and interface 1 with one pipe
    // takes 56.
    const Bytes hidRecord(configured.begin() + UrbAt + 44 + 88, configured.begin() + UrbAt + 44 + 88 + 56);
    EXPECT_EQ(get(hidRecord, 0, 2), 56u);
    // The first pipe entry follows the 24-byte head: packet size 8 in two bytes, endpoint address
    // 0x85, then interval 10.
    EXPECT_EQ(Bytes(hidRecord.begin() + 24, hidRecord.begin() + 28), (Bytes{8, 0, 0x85, 10}));

    // Bulk IN and OUT.
    fake.queueInData({'h', 'e', 'l', 'l', 'o'});
    const Bytes in = send(bulkRequest(2, 5, pipeHandle(configured, 0x81), true, 512));
    EXPECT_EQ(Bytes(in.begin() + 160, in.end()), (Bytes{'h', 'e', 'l', 'l', 'o'}));
    const Bytes out = send(bulkRequest(3, 5, pipeHandle(configured, 0x02), false, 4, {1, 2, 3, 4}));
    EXPECT_EQ(urb(out, Urb::TransferBufferLength, 8), 4u);
    EXPECT_EQ(fake.transfers().back().outData, (Bytes{1, 2, 3, 4}));

    // A control transfer.
    Bytes descriptor = controlRequest(4, 5, ControlTransfer, TransferDirectionIn, 18);
    // Stored low byte first this is 80 06 00 01 00 00 12 00, the standard request for the device
    // descriptor with a length of 0x12, the 18 bytes asked for above.
    putUrb(descriptor, Urb::SetupPacket, 8, 0x0012000001000680ull);
    const Bytes control = send(descriptor);
    EXPECT_EQ(Bytes(control.begin() + 168, control.end()), fake.script.deviceDescriptor);

    // Unplugged: the sender is told, the node is given back.
    ASSERT_TRUE(FakeUsb::announce(injectorMsg::DeviceRemoved, driver.nodePath(5), UsbPaths::socketPath()));
    std::string five = driver.nodePath(5);
    // The removal is handled apart from this thread, so the checks wait until the manager no
    // longer has the device lent.
    ASSERT_TRUE(waitUntil([&] { return manager->CheckForDevice(five) == 0; }));
    const Bytes removal = channel.messages().back();
    EXPECT_EQ(get(removal, EventAt, 4), 2u);
    EXPECT_TRUE(fake.unclaimed());
    EXPECT_EQ(session.notices(),
              (std::vector<std::string>{"+" + driver.nodePath(5), "-" + driver.nodePath(5)}));
    manager->HotPlugEnable(false);
    EXPECT_FALSE(FakeUsb::announce(injectorMsg::DeviceArrived, driver.nodePath(5), UsbPaths::socketPath()))
        << "nobody listens on the hot-plug socket";
}
