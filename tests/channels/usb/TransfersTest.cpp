// Bulk, interrupt and isochronous transfers through a device's request and
// response threads: what reaches the driver, the replies, the status mapping,
// cancellation, and what happens to requests when the device goes.
#include "Device.h"
#include "DriverAbi.h"
#include "LogCapture.h"
#include "UsbProtocolMsg.h"
#include "UsbTestKit.h"
#include "UsbWire.h"
#include "WdmReplies.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

using namespace UsbTestKit;
using namespace UsbWire;

namespace {

// Starts each test with a device that is already configured and an empty channel, so message 0 is
// the first thing sent after setup. The tests drive both ends: they send requests as the client
// and, with auto-completion off, finish transfers as the driver.
class Transfers : public ::testing::Test
{
protected:
    // `fixture` is declared before `configured`, so it is fully built when `configure()` runs;
    // swapping the two members would break that.
    Transfers() : configured(fixture.configure()) { fixture.channel.clear(); }

    // Handles are looked up in the configuration reply kept by the constructor, because the client
    // names a pipe by handle and not by endpoint address.
    std::uint64_t pipe(std::uint8_t endpoint) { return pipeHandle(configured, endpoint); }

    // Selects alternate setting 1 of interface 0: the isochronous pipes.
    std::uint64_t isoPipe(std::uint8_t endpoint)
    {
        const Bytes reply = fixture.exchange(selectInterface(90, 3, {0, 1, 2}));
        // Drops the selection's reply, so that a test waiting for message 0 afterwards gets its
        // transfer's reply.
        fixture.channel.clear();
        // The pipe records start 36 + 24 = 60 bytes into the URB and take 32 bytes each, with the
        // endpoint address at +2 and the handle at +8. For the second record that means bytes 94
        // and 100.
        for (std::size_t i = 0; i < 2; ++i)
            if (urb(reply, 36 + 24 + 32 * i + 2, 1) == endpoint)
                return urb(reply, 36 + 24 + 32 * i + 8, 8);
        // This failure does not stop the test: it goes on with handle 0, so later failures in the
        // same test may only follow from this one.
        ADD_FAILURE() << "no isochronous pipe";
        return 0;
    }

    // Transfers are written by the device's request thread, so the list has to be polled. `index`
    // counts from the first transfer of the test. On a timeout the expectation fails and `at()`
    // throws, which ends the test instead of reading past the list.
    FakeUsb::Transfer waitForTransfer(std::size_t index)
    {
        EXPECT_TRUE(waitUntil([&] { return fixture.fake.transfers().size() > index; }));
        return fixture.fake.transfers().at(index);
    }

    DeviceFixture fixture;
    Bytes configured;
};

} // namespace

TEST_F(Transfers, bulk_in_reply_carries_what_the_device_delivered)
{
    Bytes data(13);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(0xA0 + i);
    // Queued before the request is sent, so that the data is there when the transfer reaches the
    // fake driver.
    fixture.fake.queueInData(data);
    fixture.send(bulkRequest(200, 3, pipe(0x81), true, 512));
    const Bytes reply = fixture.channel.waitForMessage(0);
    // 160 bytes of headers plus the 13 delivered; the 512 asked for do not show in the size.
    ASSERT_EQ(reply.size(), 173u);
    EXPECT_EQ(get(reply, 0, 4), 173u);
    EXPECT_EQ(get(reply, 12, 4), 200u);
    EXPECT_EQ(urb(reply, Urb::Status, 8), 0u);
    EXPECT_EQ(urb(reply, Urb::TransferBufferLength, 8), 13u);
    // The offset counts from the start of the URB, which is 20 bytes into the message: 20 + 140 =
    // 160, where the data begins.
    EXPECT_EQ(urb(reply, Urb::TransferBuffer, 8), 140u);
    EXPECT_EQ(Bytes(reply.begin() + 160, reply.end()), data);
    const FakeUsb::Transfer transfer = fixture.fake.transfers().at(0);
    EXPECT_EQ(transfer.record.direction, 1u);
    EXPECT_EQ(transfer.record.pipe, 0x81u);
    EXPECT_EQ(transfer.record.bufferLength, 512u);
}

TEST_F(Transfers, bulk_out_writes_the_data_and_the_reply_drops_it)
{
    Bytes data(100);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i);
    Bytes request = bulkRequest(201, 3, pipe(0x02), true, 100, data); // the endpoint decides the direction
    const Bytes reply = fixture.exchange(request);
    // Only the headers come back, while the length field still reports the 100 bytes written.
    ASSERT_EQ(reply.size(), 160u);
    EXPECT_EQ(urb(reply, Urb::TransferBufferLength, 8), 100u);
    // The request was built as an IN transfer, so a clear bit 0 shows that the reply's direction
    // comes from endpoint 0x02 and not from the request's flag.
    EXPECT_EQ(urb(reply, Urb::TransferFlags, 8) & 1, 0u);
    EXPECT_EQ(fixture.fake.transfers().at(0).outData, data);
}

TEST_F(Transfers, a_handle_that_names_no_pipe_is_written_as_an_in_transfer_to_pipe_all_ones)
{
    // Keeps the transfer pending: only what was written to the driver matters here, not a reply.
    fixture.fake.setAutoComplete(false);
    // Built as an OUT request, yet the record must say direction 1, so the request's own flag does
    // not decide here either.
    fixture.send(bulkRequest(202, 3, 999, false, 8));
    const FakeUsb::Transfer transfer = waitForTransfer(0);
    EXPECT_EQ(transfer.record.pipe, 0xFFFFFFFFu);
    EXPECT_EQ(transfer.record.direction, 1u);
}

TEST_F(Transfers, bulk_completion_status_maps_to_the_usbd_status)
{
    fixture.fake.setAutoComplete(false);
    // Pairs the driver's completion status with the URB status expected in the reply. The last one
    // gets 0x80000000, the same value a refused transfer is answered with.
    const std::pair<int, std::uint64_t> cases[] = {
        {0, 0}, {-32, 0xC0000004u}, {-104, 0xC0000005u}, {-110, 0x80000000u}};
    std::uint32_t sequence = 210;
    for (const auto& c : cases) {
        // With one request outstanding at a time, the message count before sending is the index of
        // its reply.
        const std::size_t before = fixture.channel.count();
        fixture.send(bulkRequest(sequence, 3, pipe(0x81), true, 64));
        // The sequence numbers start at 210, so the difference is the transfer's index: 212 is the
        // third transfer, index 2. The request must have reached the driver before `complete` can
        // name it.
        waitForTransfer(sequence - 210);
        ASSERT_TRUE(fixture.fake.complete(sequence, c.first, 0));
        const Bytes reply = fixture.channel.waitForMessage(before);
        EXPECT_EQ(urb(reply, Urb::Status, 8), c.second) << c.first;
        EXPECT_EQ(get(reply, 12, 4), sequence);
        ++sequence;
    }
}

// The driver's count of bytes transferred is kept within what the request asked
// for: the reply never claims, nor carries, bytes past its data area.
TEST_F(Transfers, a_bulk_in_completion_claiming_more_than_was_asked_answers_with_what_was_asked)
{
    fixture.fake.setAutoComplete(false);
    // Pairs the count the driver claims with the count expected for a 64-byte request: 65 is cut
    // to 64, 64 passes unchanged, and a negative count becomes 0.
    const std::pair<int, std::uint64_t> cases[] = {{100000, 64}, {65, 64}, {64, 64}, {-5, 0}};
    std::uint32_t sequence = 230;
    for (const auto& c : cases) {
        const std::size_t before = fixture.channel.count();
        fixture.send(bulkRequest(sequence, 3, pipe(0x81), true, 64));
        waitForTransfer(sequence - 230);
        ASSERT_TRUE(fixture.fake.complete(sequence, 0, c.first));
        const Bytes reply = fixture.channel.waitForMessage(before);
        EXPECT_EQ(urb(reply, Urb::TransferBufferLength, 8), c.second) << c.first;
        // The message shrinks or grows with the corrected count: 160 + 64 = 224 bytes for the
        // first three cases, and 160 for -5.
        EXPECT_EQ(reply.size(), 160u + c.second) << c.first;
        EXPECT_EQ(get(reply, 0, 4), 160u + c.second) << c.first;
        ++sequence;
    }
}

TEST_F(Transfers, isochronous_in_builds_the_packets_and_answers_every_packet)
{
    const std::uint64_t handle = isoPipe(0x83);
    fixture.fake.setAutoComplete(false);
    // The packets give offsets but zero lengths, so the lengths written to the driver have to be
    // worked out from the offsets and the 450-byte buffer.
    const Bytes request = isoRequest(220, 3, handle, true, 450, {{0, 0}, {100, 0}, {300, 0}}, TransferStartIsoAsap);
    fixture.send(request);
    const FakeUsb::Transfer transfer = waitForTransfer(0);
    EXPECT_EQ(transfer.record.kind, 1u);
    EXPECT_EQ(transfer.record.startFrame, 0xFFFFFFFFu);
    ASSERT_EQ(transfer.frames.size(), 3u);
    // A packet runs to the next one's offset, and the last to the end of the buffer: 100 - 0 =
    // 100, 300 - 100 = 200, 450 - 300 = 150.
    EXPECT_EQ(transfer.frames[0].length, 100u);
    EXPECT_EQ(transfer.frames[1].length, 200u);
    EXPECT_EQ(transfer.frames[2].length, 150u);

    // The packets deliver 100 + 50 + 150 = 300 bytes, the total given to `complete`. Only the
    // middle one carries an error status.
    fixture.fake.complete(220, 0, 300, {{0, 0, 100, 0}, {0, 0, 50, static_cast<std::uint32_t>(-18)}, {0, 0, 150, 0}});
    const Bytes reply = fixture.channel.waitForMessage(0);
    // Packets keep their offsets in the data area, so the 300 bytes received are spread over it
    // and cutting the reply to 300 would lose the last packet.
    ASSERT_EQ(reply.size(), request.size() + 450) << "the whole data area goes back";
    EXPECT_EQ(urb(reply, Urb::Status, 8), 0u);
    EXPECT_EQ(urb(reply, Urb::TransferBufferLength, 8), 300u);
    EXPECT_EQ(urb(reply, Urb::TransferBufferMDL, 8), 450u);
    // One failed packet is counted here and marked in its own status, while the status of the
    // whole URB stays 0.
    EXPECT_EQ(urb(reply, Urb::ErrorCount, 8), 1u);
    EXPECT_EQ(urb(reply, Urb::HcaSecondWord, 8), 0u) << "no address of ours goes to the sender";
    const std::uint64_t lengths[] = {100, 50, 150};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t at = Urb::IsoPackets + i * Urb::IsoPacketSize;
        EXPECT_EQ(urb(reply, at + Urb::IsoPacketOffset, 8), urb(request, at, 8)) << i;
        EXPECT_EQ(urb(reply, at + Urb::IsoPacketLength, 8), lengths[i]) << i;
        EXPECT_EQ(urb(reply, at + Urb::IsoPacketStatus, 8), i == 1 ? 0xC0000B00u : 0u) << i;
    }
}

// The data area of an isochronous IN transfer follows the request's MsgSize
// bytes in the block made for it, whatever the URB's Length field says: one
// that claims more than the message holds must not send the device's data past
// the block, nor one that claims less over the packet array.
TEST_F(Transfers, isochronous_in_data_lands_after_the_request_whatever_its_urb_length_says)
{
    const std::uint64_t handle = isoPipe(0x83);
    std::uint32_t sequence = 225;
    // The changes leave the Length field correct, 400 too large and 100 too small; the reply must
    // be laid out the same way in all three cases.
    for (const int change : {0, 400, -100}) {
        SCOPED_TRACE(change);
        Bytes request = isoRequest(sequence++, 3, handle, true, 300, {{0, 100}, {100, 100}, {200, 100}});
        putUrb(request, Urb::Length, 2, static_cast<std::uint64_t>(static_cast<int>(urb(request, Urb::Length, 2)) + change));
        Bytes data(300);
        // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so data that
        // lands a little off its place fails the comparison.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i * 7 + 1);
        fixture.fake.queueInData(data);
        const Bytes reply = fixture.exchange(request);
        // An IN request carries no data of its own, so the 300 bytes read are added to its full
        // size.
        ASSERT_EQ(reply.size(), request.size() + 300);
        EXPECT_EQ(urb(reply, Urb::TransferBuffer, 8), request.size() - UrbAt);
        EXPECT_EQ(Bytes(reply.begin() + static_cast<long>(request.size()), reply.end()), data);
        EXPECT_EQ(urb(reply, Urb::IsoPackets + Urb::IsoPacketSize + Urb::IsoPacketOffset, 8), 100u)
            << "the packet array stays as sent";
    }
}

TEST_F(Transfers, isochronous_out_answers_without_its_data_and_maps_its_status)
{
    const std::uint64_t handle = isoPipe(0x04);
    const std::pair<int, std::uint64_t> cases[] = {{-22, 0x80000300u}, {-90, 0x80000300u}, {-71, 0xC0000B00u}};
    std::uint32_t sequence = 230;
    for (const auto& c : cases) {
        fixture.fake.setCompletionStatus(c.first);
        // The last packet gives no length; it must come out as 300 - 280 = 20. The request also
        // carries the 300 bytes to write.
        const Bytes request = isoRequest(sequence++, 3, handle, false, 300, {{0, 100}, {100, 180}, {280, 0}});
        const Bytes reply = fixture.exchange(request);
        // The reply is the request without its data, and the packet lengths in it are zeroed even
        // though the packets were written.
        ASSERT_EQ(reply.size(), request.size() - 300);
        EXPECT_EQ(urb(reply, Urb::Status, 8), c.second);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(urb(reply, Urb::IsoPackets + i * Urb::IsoPacketSize + Urb::IsoPacketLength, 8), 0u);
    }
    const FakeUsb::Transfer last = fixture.fake.transfers().back();
    EXPECT_EQ(last.frames[1].length, 180u);
    EXPECT_EQ(last.frames[2].length, 20u);
    // The last byte of the data is its index cut to 8 bits, 299 - 256 = 43, which shows that the
    // write reached the end of the buffer.
    EXPECT_EQ(last.outData.at(299), static_cast<std::uint8_t>(299));
}

TEST_F(Transfers, transfers_the_message_cannot_hold_are_refused_before_the_driver)
{
    // A refusal is still answered, so the client is not left waiting, but under function 8, the
    // control transfer, instead of the request's own function.
    auto expectRefused = [&](const Bytes& request) {
        SCOPED_TRACE(get(request, 12, 4));
        const Bytes reply = fixture.exchange(request);
        EXPECT_EQ(urb(reply, Urb::Status, 8), 0x80000000u);
        EXPECT_EQ(urb(reply, Urb::Function, 2), 8u);
    };
    // An OUT transfer of 100 bytes whose message holds only 50.
    expectRefused(bulkRequest(240, 3, pipe(0x02), false, 100, Bytes(50, 1)));
    // An IN request brings no data, so here it is the size asked for, 64 MiB, that gets it
    // refused.
    expectRefused(bulkRequest(241, 3, pipe(0x81), true, 64u << 20));
    const std::uint64_t handle = isoPipe(0x04);
    Bytes packetsPastData = isoRequest(242, 3, handle, false, 100, {{0, 60}, {50, 60}});
    // Changes the low byte of the second packet's offset from 50 to 90, so that the packet would
    // end at 90 + 60 = 150, past the 100 bytes of data.
    packetsPastData[UrbAt + Urb::IsoPackets + Urb::IsoPacketSize + Urb::IsoPacketOffset] = 90;
    expectRefused(packetsPastData);
    Bytes tooManyPackets = isoRequest(243, 3, handle, false, 100, {{0, 100}});
    // The message has room for one packet record but claims 1000, so walking the array would leave
    // the message.
    putUrb(tooManyPackets, Urb::NumberOfPackets, 8, 1000);
    expectRefused(tooManyPackets);
    EXPECT_TRUE(fixture.fake.transfers().empty());
}

TEST_F(Transfers, a_transfer_the_driver_refuses_is_answered_with_an_error)
{
    // The write to the driver itself fails, so no completion will come and the reply has to be
    // made from the failed write.
    fixture.fake.failWrites(ENODEV);
    const Bytes reply = fixture.exchange(bulkRequest(250, 3, pipe(0x81), true, 64));
    ASSERT_EQ(reply.size(), 160u);
    EXPECT_EQ(urb(reply, Urb::Status, 8), 0x80000000u);
    EXPECT_EQ(urb(reply, Urb::TransferBufferLength, 8), 0u);
    // Not left filed for a completion: one with its number finds nothing.
    TestSupport::LogCapture log(2);
    fixture.fake.pushCompletion(UsbDriverResp{250, 0, 0, 0, 0});
    EXPECT_TRUE(waitUntil([&] {
        return log.contains(
            "ERROR - virtual void Device::dispatch(UsbDriverResp&) - Inconsistent async queue, can't find 250");
    }));
}

// A reply whose send fails (the channel cannot copy it: no memory) leaves its
// completion's dispatch with that exception: the response thread goes on, and
// the device's next completion is still answered.
TEST_F(Transfers, a_send_that_throws_leaves_the_response_thread_answering_the_next_completion)
{
    fixture.fake.setAutoComplete(false);
    fixture.send(bulkRequest(251, 3, pipe(0x81), true, 8));
    fixture.send(bulkRequest(252, 3, pipe(0x81), true, 8));
    // Both transfers must be with the driver before the first is completed, so that the second
    // completion depends only on the response thread still running.
    waitForTransfer(1);
    // The response thread reads the node whatever comes; its copy of the first
    // reply (160 bytes and the 8 read) for the channel fails.
    ASSERT_TRUE(waitUntil([&] { return fixture.fake.readerThread() != std::thread::id(); }));
    // The failure is tied to the response thread, so allocations made by the test's own thread do
    // not trigger it. The second reply is also 160 + 8 = 168 bytes and must get through, so only
    // one allocation may fail.
    failAllocation(168, fixture.fake.readerThread());
    ASSERT_TRUE(fixture.fake.complete(251, 0, 8));
    ASSERT_TRUE(fixture.fake.complete(252, 0, 8));
    const Bytes reply = fixture.channel.waitForMessage(0);
    ASSERT_FALSE(reply.empty()) << "the response thread ended with the failed send";
    EXPECT_EQ(get(reply, 12, 4), 252u);
    // The reply that could not be sent is lost: it is not tried again later.
    EXPECT_EQ(fixture.channel.count(), 1u);
}

// Without a configuration the transfer's pipe cannot be looked up: the request
// is dropped, neither queued nor answered.
TEST(TransfersUnconfigured, a_transfer_before_a_configuration_is_dropped_unanswered)
{
    DeviceFixture fresh;
    // The handle's value does not matter, as no configuration exists to look it up in.
    fresh.send(bulkRequest(251, 3, 1, true, 64)); // handled when it returns
    EXPECT_EQ(fresh.channel.count(), 0u);
    EXPECT_TRUE(fresh.fake.transfers().empty());
    // Not queued either: once configured, the device's one request thread
    // writes the next transfer as its first.
    const Bytes configured = fresh.configure();
    fresh.send(bulkRequest(252, 3, pipeHandle(configured, 0x02), false, 4, {1, 2, 3, 4}));
    ASSERT_TRUE(waitUntil([&] { return !fresh.fake.transfers().empty(); }));
    EXPECT_EQ(fresh.fake.transfers().front().record.sequence, 252u);
}

TEST_F(Transfers, cancel_withdraws_a_queued_request_or_asks_the_driver)
{
    Device* device = fixture.device();
    // With the request threads stopped, the three requests stay in the queue, where a cancel can
    // still take one out.
    device->stop_request_threads();
    for (std::uint32_t sequence : {260u, 261u, 262u})
        fixture.send(bulkRequest(sequence, 3, pipe(0x81), true, 64));

    Bytes cancel = controlMessage(Cancel, 3, CancelSize);
    put(cancel, CancelSequenceNumAt, 4, 260);
    put(cancel, CancelPipeHandleAt, 8, DefaultPipeHandle); // the default pipe's requests are not cancelled
    fixture.send(cancel);
    put(cancel, CancelSequenceNumAt, 4, 261);
    put(cancel, CancelPipeHandleAt, 8, pipe(0x81));
    fixture.send(cancel);
    EXPECT_TRUE(fixture.fake.commandsOf(DriverAbi::CancelTransfer).empty()) << "withdrawn while queued";

    // Set before the threads start again; otherwise 262 could complete at once and there would be
    // nothing in flight to cancel.
    fixture.fake.setAutoComplete(false);
    device->start_request_threads();
    waitForTransfer(1);
    const std::vector<FakeUsb::Transfer> written = fixture.fake.transfers();
    // 260 was written although a cancel named it, because that cancel gave the default pipe's
    // handle; 261 was withdrawn and never reached the driver.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].record.sequence, 260u);
    EXPECT_EQ(written[1].record.sequence, 262u);

    // 262 is now in flight, so this cancel has the right sequence number and fails only on its
    // handle.
    put(cancel, CancelSequenceNumAt, 4, 262);
    put(cancel, CancelPipeHandleAt, 8, 4242); // names no pipe
    fixture.send(cancel);
    EXPECT_TRUE(fixture.fake.commandsOf(DriverAbi::CancelTransfer).empty());
    put(cancel, CancelPipeHandleAt, 8, pipe(0x81));
    fixture.send(cancel);
    ASSERT_EQ(fixture.fake.commandsOf(DriverAbi::CancelTransfer).size(), 1u);
    // The command holds the sequence number and then the endpoint, both as 4 little-endian bytes:
    // 262 is 0x106, hence 06 01 00 00.
    EXPECT_EQ(fixture.fake.commandsOf(DriverAbi::CancelTransfer)[0].block, (Bytes{0x06, 1, 0, 0, 0x81, 0, 0, 0}));
    EXPECT_EQ(fixture.channel.count(), 0u) << "no reply for a cancel";
}

TEST_F(Transfers, a_completion_nobody_waits_for_is_logged_and_dropped)
{
    TestSupport::LogCapture log(2);
    // The first field is the sequence number. No request was sent with 999, so the response thread
    // finds nothing filed under it.
    fixture.fake.pushCompletion(UsbDriverResp{999, 0, 0, 0, 0});
    EXPECT_TRUE(waitUntil([&] {
        return log.contains(
            "ERROR - virtual void Device::dispatch(UsbDriverResp&) - Inconsistent async queue, can't find 999");
    }));
    EXPECT_EQ(fixture.channel.count(), 0u);
}

TEST(WdmReplies, a_completed_request_of_another_function_is_logged_and_not_sent)
{
    FakeUsb::FakeUsbDriver driver;
    PairedChannel channel;
    TestSupport::LogCapture log(2);
    const Bytes request = controlRequest(5, 3, ControlTransfer, 0, 0);
    std::unique_ptr<UsbProtocolMsg> block(new UsbProtocolMsg(request.data(), request.size()));
    // Called directly on the test's thread, without a device, so the log can be checked at once.
    // The request block is handed over and must not be used afterwards.
    encode_wdm_msg(channel.channel(), nullptr, std::move(block), UsbDriverResp{5, 0, 0, 0, 0});
    // The text is matched as the code logs it, spelling included, so a change to the message has
    // to be made here too.
    EXPECT_TRUE(log.contains("ERROR - void encode_wdm_msg(Channel&, Device*, USBR_MSG*, UsbDriverResp&) - Unknown "
                             "aysnc message"));
    EXPECT_EQ(channel.count(), 0u);
}

TEST_F(Transfers, a_device_removed_with_requests_in_flight_says_so_first_and_releases_them)
{
    fixture.fake.setAutoComplete(false);
    fixture.send(bulkRequest(270, 3, pipe(0x81), true, 64)); // written, waits for the device
    waitForTransfer(0);
    // Stopped only after the first request is written, so that one request is with the driver and
    // the other still queued when the device goes.
    fixture.device()->stop_request_threads();
    fixture.send(bulkRequest(271, 3, pipe(0x81), true, 64)); // waits in the request queue
    const auto start = std::chrono::steady_clock::now();
    fixture.connection->delete_device(fixture.path);
    // The transfer in flight never completes: waiting for it would never end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const std::vector<Bytes> sent = fixture.channel.messages();
    ASSERT_EQ(sent.size(), 1u) << "the removal notice, and no reply";
    // Control code 1 with event 2 is the removal notice.
    EXPECT_EQ(get(sent[0], ControlCodeAt, 4), 1u);
    EXPECT_EQ(get(sent[0], EventAt, 4), 2u);
    EXPECT_TRUE(fixture.fake.unclaimed());
    EXPECT_EQ(fixture.driver.openNodes(), 1) << "only the USB manager's control node";
}
