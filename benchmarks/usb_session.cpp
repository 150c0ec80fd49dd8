// A bulk IN request of the sender over Ice to a device of this machine and its
// reply back: the sender's half of the USB device session (test sender) sends
// the request two-way over tcp or ssl, the receiver's USB device session hands
// it through its channel to the USB core and the fake redirection driver, and
// the reply travels one-way back over the pairing's connection. The Ice leg
// next to bench_usb_transfers' BM_BulkInRoundTrip, which has none.
#include "DescriptorBuilder.h"
#include "FakeUsbDriver.h"
#include "Logger.h"
#include "PhysicalUsbDeviceSessionIce.h"
#include "SenderUsbDevice.h"
#include "TestCommunicator.h"
#include "UsbManager.h"
#include "UsbTestKit.h"

#include <Ice/Ice.h>
#include <IceUtil/UUID.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using TestSupport::Transport;

void BM_BulkInOverIce(benchmark::State& state)
{
    g_logger.setLevel(0);
    FakeUsb::FakeUsbDriver driver; // first: before anything asks for the USB manager
    FakeUsb::DeviceScript device;
    device.deviceDescriptor = FakeUsb::deviceDescriptor(1, 2, 1);
    device.configurations.push_back(FakeUsb::ConfigurationBuilder(1).interface(0, 0).endpoint(0x81, 2, 512).build());
    driver.plug(3, device).setInstantIn(true);

    const Transport transport = state.range(1) ? Transport::Ssl : Transport::Tcp;
    const TestSupport::TestCommunicator senderCommunicator(transport, {"Ice.ThreadPool.Server.Serialize=1"});
    const TestSupport::TestCommunicator receiverCommunicator(transport);
    const Ice::CommunicatorPtr& senderSide = senderCommunicator.get();
    const Ice::CommunicatorPtr& receiverSide = receiverCommunicator.get();
    const Ice::ObjectAdapterPtr adapter =
        senderSide->createObjectAdapterWithEndpoints("BenchSender", senderCommunicator.loopbackEndpoints());
    adapter->activate();
    TestPeer::SenderState senderState;
    senderState.log.setRecording(false);
    const TestPeer::SenderUsbDevicePtr senderHalf = TestPeer::SenderUsbDevice::create(senderSide, adapter, senderState);
    const Ice::ObjectPrx senderProxy = senderHalf->createServant("", "BenchSender", IceUtil::generateUUID());

    const ZyrUsb::PhysicalUsbDeviceSessionIcePtr session =
        ZyrUsb::PhysicalUsbDeviceSessionIce::create(receiverSide, nullptr);
    session->connect(ZyrCore::SessionIceIntfPrx::uncheckedCast(
                         receiverSide->stringToProxy(senderSide->proxyToString(senderProxy))),
                     nullptr, "", "BenchReceiver", IceUtil::generateUUID());
    // The pairing reaches the sender's half one-way.
    for (int i = 0; i < 500 && !senderHalf->isConnected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string path = FakeUsb::FakeUsbDriver::nodePath(3);
    UsbManager::Instance()->AddDevice(path, session->getSessionId());
    const UsbTestKit::Bytes configured =
        senderHalf->exchange(UsbTestKit::selectConfiguration(1, 3, 1, {{0, 0, 1}}));
    if (configured.empty()) {
        state.SkipWithError("the configuration was not selected");
    } else {
        const std::uint32_t length = static_cast<std::uint32_t>(state.range(0));
        const UsbTestKit::Bytes request =
            UsbTestKit::bulkRequest(2, 3, UsbTestKit::pipeHandle(configured, 0x81), true, length);
        for (auto _ : state)
            if (senderHalf->exchange(request).empty()) {
                state.SkipWithError("no reply");
                break;
            }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * length);
    }
    session->destroy();
    senderHalf->destroy();
}
BENCHMARK(BM_BulkInOverIce)->ArgsProduct({{512, 65536}, {0, 1}})->ArgNames({"bytes", "ssl"})->UseRealTime();

} // namespace

BENCHMARK_MAIN();
