// USB transfers through the redirection core against the fake driver: one bulk
// request from the sender's message to the reply at the channel, through the
// dispatch, the request thread, the driver and the response thread; and the
// dispatch thread's own share (queuing a transfer), which must never wait for
// the device.
#include "Connection.h"
#include "DescriptorBuilder.h"
#include "Device.h"
#include "FakeUsbDriver.h"
#include "IUsbChannel.h"
#include "Logger.h"
#include "UsbProtocolMsg.h"
#include "UsbWire.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <vector>

using namespace UsbWire;

namespace {

// Counts the replies and keeps the last one.
class CountingChannel final : public IUsbChannel
{
public:
    const std::string& get_identity() const override { return m_identity; }
    void SendMsg(UsbProtocolMsg& msg) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_replies;
        last.assign(msg.GetMsgData(), msg.GetMsgData() + msg.GetMsgSize());
        m_sent.notify_all();
    }
    std::vector<std::uint8_t> last;
    void waitFor(std::size_t replies)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_sent.wait(lock, [&] { return m_replies >= replies; });
    }
    std::size_t replies()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_replies;
    }

private:
    const std::string m_identity = "bench";
    std::mutex m_mutex;
    std::condition_variable m_sent;
    std::size_t m_replies = 0;
};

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
    Rig() : fake(driver.plug(3, script())), connection(channel)
    {
        g_logger.setLevel(0);
        fake.setInstantIn(true);
        connection.add_device(FakeUsb::FakeUsbDriver::nodePath(3));
        std::vector<std::uint8_t> select = wdm(SelectConfiguration, Urb::ConfigurationInterfaces + 56, 9);
        unsigned char* urb = select.data() + UrbAt;
        put64(urb + Urb::ConfigurationDescriptor, Urb::ConfigurationInterfaces + 56);
        put16(urb + Urb::ConfigurationInterfaces, 56);
        urb[Urb::ConfigurationInterfaces + 56 + 5] = 1;
        connection.dispatch(new UsbProtocolMsg(select.data(), select.size()));
        channel.waitFor(2); // the arrival notice and the selection's answer
        bulkIn = get64(channel.last.data() + UrbAt + Urb::ConfigurationInterfaces + 24 + 8);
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
    CountingChannel channel;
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
    std::size_t expected = rig.channel.replies();
    put64(request.data() + UrbAt + Urb::PipeHandle, rig.bulkIn);
    for (auto _ : state) {
        rig.connection.dispatch(new UsbProtocolMsg(request.data(), request.size()));
        rig.channel.waitFor(++expected);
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
