// Feeds arbitrary sender messages to a USB connection that holds one configured
// device of the fake redirection driver. The input is a run of messages, each
// led by its length in two bytes (little-endian). The connection's channel is
// that of a real USB device session, not paired: it copies every reply's
// MsgSize bytes from the reply's block (the address sanitizer sees a reply that
// claims more than its block) and drops it. The device's queues must drain
// once the messages are handled.
#include "Channel.h"
#include "Connection.h"
#include "DescriptorBuilder.h"
#include "Device.h"
#include "FakeUsbDriver.h"
#include "Logger.h"
#include "PhysicalUsbDeviceSessionIce.h"
#include "UsbProtocolMsg.h"
#include "UsbWire.h"

#include <Ice/Ice.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

std::vector<std::uint8_t> selectConfiguration()
{
    using namespace UsbWire;
    const std::size_t urbLength = Urb::ConfigurationInterfaces + 88 + 56;
    std::vector<std::uint8_t> bytes(UrbAt + urbLength + 9, 0);
    put32(bytes.data() + MsgSizeAt, static_cast<std::uint32_t>(bytes.size()));
    put32(bytes.data() + MsgTypeAt, WdmMessage);
    put32(bytes.data() + WdmDeviceNumAt, 3);
    unsigned char* urb = bytes.data() + UrbAt;
    put16(urb + Urb::Length, static_cast<std::uint16_t>(urbLength));
    put16(urb + Urb::Function, SelectConfiguration);
    put64(urb + Urb::ConfigurationDescriptor, urbLength);
    put16(urb + Urb::ConfigurationInterfaces, 88);
    put16(urb + Urb::ConfigurationInterfaces + 88, 56);
    urb[Urb::ConfigurationInterfaces + 88 + 2] = 1;
    urb[urbLength + 5] = 1; // bConfigurationValue
    return bytes;
}

struct Rig
{
    Rig()
        : fake(driver.plug(3, script())), communicator(Ice::initialize()),
          session(ZyrUsb::PhysicalUsbDeviceSessionIce::create(communicator, nullptr)),
          connection(*session->m_channel)
    {
        fake.setInstantIn(true);
        std::string path = FakeUsb::FakeUsbDriver::nodePath(3);
        connection.add_device(path);
    }

    ~Rig()
    {
        connection.delete_all_devices();
        session->destroy();
        communicator->destroy();
    }

    static FakeUsb::DeviceScript script()
    {
        FakeUsb::DeviceScript device;
        device.deviceDescriptor = FakeUsb::deviceDescriptor(0x046d, 0xc52b, 1);
        device.configurations.push_back(FakeUsb::ConfigurationBuilder(1)
                                            .interface(0, 0)
                                            .endpoint(0x81, 2, 512)
                                            .endpoint(0x02, 2, 512)
                                            .interface(0, 1)
                                            .endpoint(0x83, 1, 1024, 1)
                                            .endpoint(0x04, 1, 1024, 1)
                                            .interface(1, 0, 3, 1, 1)
                                            .endpoint(0x85, 3, 8, 10)
                                            .build());
        return device;
    }

    void dispatch(const std::uint8_t* bytes, std::size_t size)
    {
        connection.dispatch(new UsbProtocolMsg(bytes, size));
    }

    // Ends the input's work before the next input, or libFuzzer's leak check,
    // can see it. Stops the request threads, which files the request one of
    // them may still be preparing (its completion then waits in the fake
    // driver), and drops the requests still queued; then waits until the
    // response thread has handled every completion. No USB thread holds a
    // request between inputs: a request thread's block lives only in its
    // locals until it is filed, and the leak check finds a thread's stack by
    // its kernel thread id, which the system hands out again (each input
    // starts new request threads), so a thread with a reused id can go
    // unscanned and its block be reported as leaked. What stays filed in the
    // response queue (a transfer the device never completes) is the device's.
    void settle()
    {
        Device* device = connection.get_device(3);
        if (!device)
            return;
        device->stop_request_threads();
        RequestQueue& queue = device->get_req_queue();
        queue.lock();
        while (UsbProtocolMsg* request = queue.get_pending_task(UsbWire::AnyPipe))
            delete request;
        queue.unlock();
        waitUntil([&] { return fake.completionsHandled(); });
        fake.forget();
    }

    // Waits at most 2 s for done(): a request the fake driver never completes
    // stays filed, where it is still reachable.
    template <typename Done>
    static void waitUntil(Done done)
    {
        for (int turn = 0; turn < 2000 && !done(); ++turn)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    FakeUsb::FakeUsbDriver driver;
    FakeUsb::FakeUsbDevice& fake;
    Ice::CommunicatorPtr communicator;
    ZyrUsb::PhysicalUsbDeviceSessionIcePtr session;
    Connection connection;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    g_logger.setLevel(0);
    static Rig rig; // one device for the whole run, its threads ended and its files removed at exit
    const std::vector<std::uint8_t> configure = selectConfiguration();
    rig.dispatch(configure.data(), configure.size());
    for (std::size_t at = 0; at + 2 <= size;) {
        const std::size_t length = data[at] | (data[at + 1] << 8);
        at += 2;
        const std::size_t take = length < size - at ? length : size - at;
        rig.dispatch(data + at, take);
        at += take;
    }
    rig.settle();
    return 0;
}
