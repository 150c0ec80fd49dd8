#pragma once

#include "FakeUsbDriver.h"
#include "PhysicalUsbDeviceSessionIce.h"
#include "ReceiverSessionIce.h"
#include "SenderUsbDevice.h"
#include "SessionFixture.h"
#include "UsbTestKit.h"

#include <Ice/Connection.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace UsbTestKit {

// The fake redirection driver with the test device plugged in as number 3, the
// loopback test sender, and a receiver session connected to it with its device
// factory paired, as a connect leaves them. Made before anything asks for the
// USB manager; taken down in reverse.
class SenderLink : public ::testing::Test
{
protected:
    SenderLink();
    ~SenderLink() override;

    // A USB device session made through the session's device factory, paired
    // with the sender's half (usbHalf).
    ZyrUsb::PhysicalUsbDeviceSessionIcePtr pairUsbDevice();
    // The sender's half of the newest USB device session, once it is paired.
    TestPeer::SenderUsbDevicePtr usbHalf();
    // The receiver's USB device session of the session's USB wrapper.
    ZyrUsb::PhysicalUsbDeviceSessionIcePtr usbDeviceOfSession();
    // Waits until the sender has closed the connection under a session's peer
    // proxy and the receiver's end has seen it.
    static bool waitUntilClosed(const Ice::ConnectionPtr& connection);

    FakeUsb::FakeUsbDriver driver;
    FakeUsb::FakeUsbDevice& fake;
    std::unique_ptr<TestPeer::TestSender> sender;
    SessionTest::LinkedSession session;
};

// Bytes written as hexadecimal digits; blanks are skipped.
Bytes hex(const std::string& digits);

} // namespace UsbTestKit
