// A connection's handling of the sender's messages: what reaches a device,
// what is ignored, what is refused for its size, and the sender giving a
// device back.
#include "LogCapture.h"
#include "UsbManager.h"
#include "UsbTestKit.h"
#include "UsbWire.h"

#include <gtest/gtest.h>

using namespace UsbTestKit;
using namespace UsbWire;

TEST(Connection, messages_for_a_device_it_does_not_hold_are_dropped_quietly)
{
    DeviceFixture fixture;
    TestSupport::LogCapture log(2);
    Bytes cancel = controlMessage(Cancel, 8, CancelSize);
    fixture.send(cancel);
    fixture.send(controlMessage(DisableDevice, 8, DisableDeviceSize));
    fixture.send(controlRequest(1, 8, GetStatusFromDevice, 0, 2));
    EXPECT_EQ(fixture.channel.count(), 0u);
    EXPECT_EQ(log.text(), "");
}

TEST(Connection, connect_notices_usb_messages_and_other_codes_are_ignored)
{
    DeviceFixture fixture;
    TestSupport::LogCapture log(2);
    fixture.send(controlMessage(Connect, 3, ConnectSize));
    fixture.send(controlMessage(ConnectEx, 3, ConnectExSize));
    fixture.send(controlMessage(9, 3, 30));
    Bytes usb = controlMessage(0, 3, 24);
    put(usb, MsgTypeAt, 4, UsbMessage);
    fixture.send(usb);
    EXPECT_EQ(fixture.channel.count(), 0u);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(fixture.connection->identify_device(FakeUsb::FakeUsbDriver::nodePath(3)), 1);
}

TEST(Connection, unknown_types_and_broken_sizes_are_logged_and_dropped)
{
    DeviceFixture fixture;
    struct Case
    {
        Bytes message;
        std::string line;
    };
    Bytes type0 = controlMessage(Cancel, 3, 20), type1 = type0, type5 = type0;
    put(type0, MsgTypeAt, 4, 0);
    put(type1, MsgTypeAt, 4, 1);
    put(type5, MsgTypeAt, 4, 5);
    Bytes claimsMore = controlRequest(1, 3, GetStatusFromDevice, 0, 2);
    put(claimsMore, MsgSizeAt, 4, claimsMore.size() + 1);
    Bytes shortWdm = controlMessage(0, 3, 18);
    put(shortWdm, MsgTypeAt, 4, WdmMessage);
    Bytes claimsLess = controlMessage(Cancel, 3, CancelSize);
    put(claimsLess, MsgSizeAt, 4, 8);
    const std::vector<Case> cases{
        {type0, " - Unknown message"},
        {type1, " - Unknown message"},
        {type5, " - Unknown message"},
        {Bytes(10, 0), " - Invalid message size"},
        {claimsMore, " - Invalid message size"},
        {claimsLess, " - Invalid message size"},
        {controlMessage(Cancel, 3, CancelSize - 1), " - Message too short"},
        {controlMessage(DisableDevice, 3, DisableDeviceSize - 1), " - Message too short"},
        {shortWdm, " - Message too short"},
    };
    for (const Case& c : cases) {
        TestSupport::LogCapture log(2);
        fixture.send(c.message);
        EXPECT_TRUE(log.contains("ERROR - virtual void Connection::dispatch(UsbProtocolMsg*)" + c.line)) << c.line;
    }
    EXPECT_EQ(fixture.channel.count(), 0u);
}

TEST(Connection, identity_is_the_whole_session_id)
{
    RecordingChannel channel("session-42");
    Connection connection(channel);
    EXPECT_EQ(connection.identity("session-42"), 1);
    EXPECT_EQ(connection.identity("session-4"), 0);
    EXPECT_EQ(connection.identity("session-421"), 0);
    RecordingChannel same("session-42");
    EXPECT_EQ(connection.identity(same), 1);
}

TEST(Connection, the_sender_giving_a_device_back_removes_it_through_the_managers_signal)
{
    FakeUsb::FakeUsbDriver driver;
    driver.plug(3, testDevice());
    RecordingChannel channel;
    Connection* connection = channel.attach();
    ASSERT_NE(connection, nullptr);
    UsbManager* manager = UsbManager::Instance();
    manager->AddDevice(driver.nodePath(3), channel.get_identity());
    ASSERT_EQ(channel.count(), 1u);

    const Bytes disable = controlMessage(DisableDevice, 3, DisableDeviceSize);
    connection->dispatch(new UsbProtocolMsg(disable.data(), disable.size()));
    EXPECT_EQ(manager->devicesOf(channel.get_identity()).size(), 1u) << "nobody listens: the device stays";

    QObject receiver;
    QObject::connect(manager, &UsbManager::UsbDeviceDisconnected, &receiver,
                     [manager](std::string& path) { manager->RemoveDevice(path); }, Qt::DirectConnection);
    connection->dispatch(new UsbProtocolMsg(disable.data(), disable.size()));
    EXPECT_TRUE(manager->devicesOf(channel.get_identity()).empty());
    ASSERT_EQ(channel.count(), 2u);
    EXPECT_EQ(get(channel.messages()[1], EventAt, 4), 2u);
}
