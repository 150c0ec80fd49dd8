/*
 * Sets up and takes down the two linked ends that the USB tests run on, and finds the USB half on
 * either side. Pairing and closing happen on other threads, so the lookups of the sender's half
 * and of a closed connection poll until a condition holds or the wait gives up. A caller must
 * therefore check the result for null or false.
 */
#include "UsbSenderLink.h"

#include "DeviceFactoryLists.h"
#include "SenderDeviceFactory.h"

#include <Ice/LocalException.h>

#include <gtest/gtest.h>

#include <cctype>

namespace UsbTestKit {

namespace {

// A sender that handles the messages of one connection in order, as a sender does.
TestPeer::SenderOptions inOrder()
{
    TestPeer::SenderOptions options;
    options.properties = {"Ice.ThreadPool.Server.Serialize=1"};
    return options;
}

} // namespace

// Relies on the order of the members: the driver exists before device 3 is plugged into it, and
// both before the session connects.
SenderLink::SenderLink() : fake(driver.plug(3, testDevice())), sender(SessionTest::startSender(TestPeer::SenderScript(), inOrder()))
{
    SessionTest::connectWithDevices(session, *sender);
}

SenderLink::~SenderLink()
{
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

ZyrUsb::PhysicalUsbDeviceSessionIcePtr SenderLink::pairUsbDevice()
{
    const ZyrUsb::PhysicalUsbDeviceSessionIcePtr device = session.getDeviceFactory()->createPhysicalUsbDevice();
    EXPECT_TRUE(device->isConnected());
    EXPECT_TRUE(usbHalf());
    return device;
}

TestPeer::SenderUsbDevicePtr SenderLink::usbHalf()
{
    TestPeer::SenderUsbDevicePtr half;
    SessionTest::waitUntil([&] {
        half = sender->deviceFactory()->latest<TestPeer::SenderUsbDevice>();
        return half && half->isConnected();
    });
    // Checked again because the wait may have run out with a half that exists but is not paired.
    return half && half->isConnected() ? half : nullptr;
}

ZyrUsb::PhysicalUsbDeviceSessionIcePtr SenderLink::usbDeviceOfSession()
{
    for (const ZyrCore::DeviceSessionIntfPtr& device :
         TestSupport::DeviceFactoryLists::pairedDeviceSessions(*session.getDeviceFactory()))
        if (const auto usb = ZyrUsb::PhysicalUsbDeviceSessionIcePtr::dynamicCast(device))
            return usb;
    return nullptr;
}

bool SenderLink::waitUntilClosed(const Ice::ConnectionPtr& connection)
{
    return connection && SessionTest::waitUntil([&] {
               try {
                   // Ice throws here only once the connection is closed; on an open one the call
                   // returns and polling goes on.
                   connection->throwException();
                   return false;
               } catch (const Ice::LocalException&) {
                   return true;
               }
           });
}

Bytes hex(const std::string& digits)
{
    Bytes bytes;
    std::string pair;
    for (char c : digits) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        pair += c;
        if (pair.size() == 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
            pair.clear();
        }
    }
    return bytes;
}

} // namespace UsbTestKit
