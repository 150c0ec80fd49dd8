// USB transfers through the redirection core against the fake driver: one bulk
// request from the sender's message to the reply at the sender's half of the
// USB device session (loopback Ice), through the dispatch, the request thread,
// the driver, the response thread and the channel; and the dispatch thread's
// own share (queuing a transfer), which must never wait for the device.
#include "Connection.h"
#include "DescriptorBuilder.h"
#include "Device.h"
#include "FakeUsbDriver.h"
#include "Logger.h"
#include "UsbProtocolMsg.h"
#include "UsbTestKit.h"
#include "UsbWire.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace UsbWire;

namespace {

std::vector<std::uint8_t> wdm(std::uint16_t function, std::size_t urbLength, std::size_t trailing = 0)
{
    std::vector<std::uint8_t> bytes(UrbAt + urbLength + trailing, 0);
    put32(bytes.data() + MsgSizeAt, static_cast<std::uint32_t>(bytes.size()));
    put32(bytes.data() + MsgTypeAt, WdmMessage);
    put32(bytes.data() + WdmDeviceNumAt, 3);
    put16(bytes.data() + UrbAt + Urb::Length, static_cast<std::uint16_t>(urbLength));
    put16(bytes.data() + UrbAt + Urb::Function, function);
    return bytes;
}

// A configured device lent to one connection; the pipe handle of its bulk IN endpoint.
struct Rig
{
    Rig() : fake(driver.plug(3, script())), connection(channel.channel())
    {
        g_logger.setLevel(0);
        fake.setInstantIn(true);
        std::string path = FakeUsb::FakeUsbDriver::nodePath(3);
        connection.add_device(path);
        std::vector<std::uint8_t> select = wdm(SelectConfiguration, Urb::ConfigurationInterfaces + 56, 9);
        unsigned char* urb = select.data() + UrbAt;
        put64(urb + Urb::ConfigurationDescriptor, Urb::ConfigurationInterfaces + 56);
        put16(urb + Urb::ConfigurationInterfaces, 56);
        urb[Urb::ConfigurationInterfaces + 56 + 5] = 1;
        put32(select.data() + SequenceNumAt, 1);
        connection.dispatch(new UsbProtocolMsg(select.data(), select.size()));
        const std::vector<std::uint8_t> answer = channel.waitForReply(1);
        bulkIn = get64(answer.data() + UrbAt + Urb::ConfigurationInterfaces + 24 + 8);
    }

    static FakeUsb::DeviceScript script()
    {
        FakeUsb::DeviceScript device;
        device.deviceDescriptor = FakeUsb::deviceDescriptor(1, 2, 1);
        device.configurations.push_back(
            FakeUsb::ConfigurationBuilder(1).interface(0, 0).endpoint(0x81, 2, 512).build());
        return device;
    }

    FakeUsb::FakeUsbDriver driver;
    FakeUsb::FakeUsbDevice& fake;
    UsbTestKit::PairedChannel channel;
    Connection connection;
    std::uint64_t bulkIn = 0;
};

} // namespace

static void BM_BulkInRoundTrip(benchmark::State& state)
{
    Rig rig;
    const std::uint32_t length = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::uint8_t> request = wdm(BulkOrInterruptTransfer, Urb::BulkTransferSize);
    put64(request.data() + UrbAt + Urb::TransferFlags, TransferDirectionIn);
    put64(request.data() + UrbAt + Urb::TransferBufferLength, length);
    put64(request.data() + UrbAt + Urb::PipeHandle, rig.bulkIn);
    std::uint32_t sequence = 1;
    for (auto _ : state) {
        put32(request.data() + SequenceNumAt, ++sequence);
        rig.connection.dispatch(new UsbProtocolMsg(request.data(), request.size()));
        rig.channel.waitForReply(sequence);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * length);
    rig.fake.forget();
}
BENCHMARK(BM_BulkInRoundTrip)->Arg(512)->Arg(65536)->UseRealTime();

static void BM_QueueOnDispatchThread(benchmark::State& state)
{
    Rig rig; // the device completes at once; the time is the dispatch thread's alone
    std::vector<std::uint8_t> request = wdm(BulkOrInterruptTransfer, Urb::BulkTransferSize);
    put64(request.data() + UrbAt + Urb::TransferBufferLength, 512);
    put64(request.data() + UrbAt + Urb::PipeHandle, rig.bulkIn);
    for (auto _ : state)
        rig.connection.dispatch(new UsbProtocolMsg(request.data(), request.size()));
    rig.connection.delete_all_devices();
    rig.fake.forget();
}
BENCHMARK(BM_QueueOnDispatchThread);

BENCHMARK_MAIN();
