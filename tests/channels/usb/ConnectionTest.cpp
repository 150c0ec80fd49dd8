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

// The three messages are full size, so the device number 8 is what gets them dropped; the fixture
// holds device 3.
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
    // The helper builds control messages, so the type is overwritten afterwards to make this a USB
    // message.
    put(usb, MsgTypeAt, 4, UsbMessage);
    fixture.send(usb);
    EXPECT_EQ(fixture.channel.count(), 0u);
    EXPECT_EQ(log.text(), "");
    // All four messages named the held device 3, which must still be lent after them.
    EXPECT_EQ(fixture.connection->identify_device(fixture.path), 1);
}

TEST(Connection, unknown_types_and_broken_sizes_are_logged_and_dropped)
{
    DeviceFixture fixture;
    struct Case
    {
        Bytes message;
        std::string line;
    };
    // All three are copies of one 20-byte cancel message, taken before the type is changed, so
    // they differ in nothing but the type.
    Bytes type0 = controlMessage(Cancel, 3, 20), type1 = type0, type5 = type0;
    put(type0, MsgTypeAt, 4, 0);
    put(type1, MsgTypeAt, 4, 1);
    put(type5, MsgTypeAt, 4, 5);
    Bytes claimsMore = controlRequest(1, 3, GetStatusFromDevice, 0, 2);
    put(claimsMore, MsgSizeAt, 4, claimsMore.size() + 1);
    Bytes shortWdm = controlMessage(0, 3, 18);
    put(shortWdm, MsgTypeAt, 4, WdmMessage);
    // The message is sent at its full length but claims 8 bytes, which must give the size error
    // and not the "too short" one.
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
        // A fresh capture for each case keeps a line logged by an earlier one from satisfying this
        // check.
        TestSupport::LogCapture log(2);
        fixture.send(c.message);
        EXPECT_TRUE(log.contains("ERROR - virtual void Connection::dispatch(UsbProtocolMsg*)" + c.line)) << c.line;
    }
    EXPECT_EQ(fixture.channel.count(), 0u);
}

TEST(Connection, identity_is_the_whole_session_id)
{
    FakeUsb::FakeUsbDriver driver;
    PairedChannel paired;
    Connection connection(paired.channel());
    const std::string id = paired.get_identity();
    EXPECT_EQ(connection.identity(id), 1);
    // One character too few, then one too many: a comparison by prefix in either direction would
    // accept one of the two.
    EXPECT_EQ(connection.identity(id.substr(0, id.size() - 1)), 0);
    EXPECT_EQ(connection.identity(id + "1"), 0);
    Channel same(*paired.session()); // a second channel of the same session
    EXPECT_EQ(connection.identity(same), 1);
}

TEST(Connection, the_sender_giving_a_device_back_removes_it_through_the_managers_signal)
{
    FakeUsb::FakeUsbDriver driver;
    driver.plug(3, testDevice());
    std::string path = driver.nodePath(3);
    PairedChannel paired;
    UsbManager* manager = UsbManager::Instance();
    manager->AddDevice(path, paired.get_identity());
    // This is the arrival notice; the removal notice checked at the end is therefore the message
    // at index 1.
    ASSERT_EQ(paired.count(), 1u);

    // The first disable message comes while nothing is connected to the signal, which shows that
    // the connection does not remove the device by itself.
    const Bytes disable = controlMessage(DisableDevice, 3, DisableDeviceSize);
    paired.channel().RecvMsg(disable);
    EXPECT_EQ(manager->CheckForDevice(path), 1) << "nobody listens: the device stays";

    QObject receiver;
    // A direct connection runs the lambda inside the emission, while the string reference is still
    // valid, and lets the result be checked without running an event loop. The receiver is the
    // context object: its destruction ends the connection, so the manager does not keep calling
    // this test's lambda.
    QObject::connect(manager, &UsbManager::UsbDeviceDisconnected, &receiver,
                     [manager](std::string& removed) { manager->RemoveDevice(removed); }, Qt::DirectConnection);
    paired.channel().RecvMsg(disable);
    EXPECT_EQ(manager->CheckForDevice(path), 0);
    ASSERT_EQ(paired.count(), 2u);
    // Event 2 is a removal; an arrival carries 1.
    EXPECT_EQ(get(paired.messages()[1], EventAt, 4), 2u);
}
