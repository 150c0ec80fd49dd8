// Feeds each input, as one message of the sender, to the receiver's USB device
// session through its servant and channel, with a device of the fake
// redirection driver lent to the session. The channel must let only whole
// messages through to the USB stack; nothing may crash or read past the bytes
// received. (The USB stack's handling of whole messages has its own target,
// usb_dispatch.)
#include "DescriptorBuilder.h"
#include "FakeUsbDriver.h"
#include "Logger.h"
#include "PhysicalUsbDeviceSessionIce.h"
#include "PhysicalUsbDeviceSessionIceImpl.h"
#include "UsbManager.h"

#include <Ice/Ice.h>

#include <cstddef>
#include <cstdint>

namespace {

struct Rig
{
    Rig()
        : communicator(Ice::initialize()),
          session(ZyrUsb::PhysicalUsbDeviceSessionIce::create(communicator, nullptr)),
          servant(new ZyrUsb::PhysicalUsbDeviceSessionIceImpl(session))
    {
        FakeUsb::DeviceScript device;
        device.deviceDescriptor = FakeUsb::deviceDescriptor(0x046d, 0xc52b, 1);
        device.configurations.push_back(
            FakeUsb::ConfigurationBuilder(1).interface(0, 0).endpoint(0x81, 2, 512).endpoint(0x02, 2, 512).build());
        driver.plug(3, device).setInstantIn(true);
        std::string path = FakeUsb::FakeUsbDriver::nodePath(3);
    UsbManager::Instance()->AddDevice(path, session->getSessionId());
    }

    ~Rig()
    {
        servant = nullptr;
        session->destroy();
        session = nullptr;
        communicator->destroy();
    }

    FakeUsb::FakeUsbDriver driver; // first: before anything asks for the USB manager
    Ice::CommunicatorPtr communicator;
    ZyrUsb::PhysicalUsbDeviceSessionIcePtr session;
    ZyrUsb::PhysicalUsbDeviceSessionIceIntfPtr servant;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    g_logger.setLevel(0);
    static Rig rig; // one session for the whole run, taken down at exit
    rig.servant->SendMsg(ZyrUsb::PhysicalUsbBufferIce(data, data + size), Ice::Current());
    return 0;
}
