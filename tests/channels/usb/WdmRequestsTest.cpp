// The sender's WDM requests executed on a device of the fake driver: the
// selections, the control-type requests and their replies, the failure answers,
// and requests whose offsets or lengths the message cannot hold.
#include "Device.h"
#include "DriverAbi.h"
#include "LogCapture.h"
#include "UsbTestKit.h"
#include "UsbWire.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace UsbTestKit;
using namespace UsbWire;

namespace {

// The status field is eight bytes wide and these values are expected with the upper four bytes
// zero, so a sign-extended 0xFFFFFFFF80000000 would not match.
const std::uint64_t StatusError = 0x80000000u;
const std::uint64_t StatusStall = 0xC0000004u;

// The setup packet is the last eight bytes of the URB: 20 bytes before the URB and 148 of the URB
// end at 168. The reply must be at least that long.
Bytes setupOf(const Bytes& reply)
{
    return Bytes(reply.begin() + 160, reply.begin() + 168);
}

class WdmRequests : public ::testing::Test
{
protected:
    // The control-transfer form every control-type reply has.
    void expectControlReply(const Bytes& reply, std::uint32_t sequence, std::size_t dataLength, std::uint64_t status)
    {
        // The data follows the 20 + 148 bytes, so a reply with 18 bytes of data is 186 long. The
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(reply.size(), 168 + dataLength);
        EXPECT_EQ(get(reply, 0, 4), 168 + dataLength);
        EXPECT_EQ(get(reply, 8, 4), 3u);
        EXPECT_EQ(get(reply, 12, 4), sequence);
        EXPECT_EQ(get(reply, 16, 4), 3u);
        EXPECT_EQ(urb(reply, Urb::Length, 2), 148u);
        // The function is 8 whatever function was asked for: descriptor, status, feature and
        // vendor requests are all answered in the form of a control transfer.
        EXPECT_EQ(urb(reply, Urb::Function, 2), 8u);
        EXPECT_EQ(urb(reply, Urb::Status, 8), status);
        EXPECT_EQ(urb(reply, Urb::PipeHandle, 8), 0xFFFFFFFEu);
        EXPECT_EQ(urb(reply, Urb::TransferBufferLength, 8), dataLength);
    }

    // Googletest makes a new object for each test, so commands, armed failures and messages do not
    // carry over from one test to the next.
    DeviceFixture fixture;
};

} // namespace

TEST_F(WdmRequests, select_configuration_rewrites_the_records_and_starts_the_threads)
{
    const Bytes request = selectConfiguration(41, 3, 1, {{0, 0, 2}, {1, 0, 1}});
    const Bytes reply = fixture.exchange(request);
    ASSERT_EQ(reply.size(), request.size());
    EXPECT_EQ(get(reply, 0, 4), request.size());
    EXPECT_EQ(get(reply, 12, 4), 41u);
    EXPECT_EQ(urb(reply, Urb::Length, 2), urb(request, Urb::Length, 2));
    EXPECT_EQ(urb(reply, Urb::Status, 8), 0u);
    EXPECT_NE(urb(reply, Urb::ConfigurationHandle, 8), 0u);
    // The first record starts at URB offset 44 and has two pipes, 24 + 2 * 32 = 88 bytes; the
    // second follows at 44 + 88 with one pipe, 24 + 32 = 56 bytes.
    EXPECT_EQ(urb(reply, 44, 2), 88u);
    EXPECT_EQ(urb(reply, 44 + 16, 8), 2u);
    EXPECT_EQ(urb(reply, 44 + 88, 2), 56u);
    // Three bytes are read as one little-endian number, so the class 3 is the lowest byte,
    // followed by subclass 1 and protocol 1.
    EXPECT_EQ(urb(reply, 44 + 88 + 4, 3), 0x010103u) << "class, subclass, protocol of the HID interface";
    EXPECT_NE(pipeHandle(reply, 0x81), pipeHandle(reply, 0x02));

    ASSERT_EQ(fixture.fake.commandsOf(DriverAbi::SetConfiguration).size(), 1u);
    // One command for each interface record of the request.
    EXPECT_EQ(fixture.fake.commandsOf(DriverAbi::SetInterface).size(), 2u);
    const std::uint64_t out = pipeHandle(reply, 0x02);
    const Bytes first = fixture.exchange(bulkRequest(60, 3, out, false, 2, {1, 2}));
    EXPECT_EQ(get(first, SequenceNumAt, 4), 60u) << "a request thread writes, the response thread answers";

    fixture.configure(); // a second selection replaces the threads
    // The handle is the one from the first selection; it must still name the OUT pipe after the
    // same configuration is selected again.
    const Bytes second = fixture.exchange(bulkRequest(61, 3, out, false, 2, {1, 2}));
    EXPECT_EQ(get(second, SequenceNumAt, 4), 61u);
    EXPECT_EQ(fixture.fake.transfers().size(), 2u);
}

TEST_F(WdmRequests, a_select_configuration_that_cannot_be_done_is_answered_with_an_error)
{
    // The device has only configuration 1, so value 9 cannot be found.
    Bytes unknownValue = selectConfiguration(1, 3, 9, {{0, 0, 2}});
    Bytes zeroRecord = selectConfiguration(1, 3, 1, {{0, 0, 2}});
    putUrb(zeroRecord, 44, 2, 0);
    // The record is 24 bytes long, while the interface's two endpoints need 88.
    Bytes noRoom = selectConfiguration(1, 3, 1, {{0, 0, 0}}); // the answer needs two pipe entries
    Bytes descriptorOutside = selectConfiguration(1, 3, 1, {{0, 0, 2}});
    putUrb(descriptorOutside, Urb::ConfigurationDescriptor, 8, 0xFFFFFFFFFFFFull);
    Bytes unconfigure = selectConfiguration(1, 3, 1, {{0, 0, 2}});
    putUrb(unconfigure, Urb::ConfigurationDescriptor, 8, 0);
    Bytes lengthPastEnd = selectConfiguration(1, 3, 1, {{0, 0, 2}});
    // The message has 20 + 44 + 88 + 9 = 161 bytes, so a URB of 4000 would reach far beyond it.
    putUrb(lengthPastEnd, Urb::Length, 2, 4000);
    for (const Bytes& request : {unknownValue, zeroRecord, noRoom, descriptorOutside, unconfigure, lengthPastEnd}) {
        const Bytes reply = fixture.exchange(request);
        ASSERT_EQ(reply.size(), request.size()) << "the request's own block";
        EXPECT_EQ(urb(reply, Urb::Status, 8), StatusError);
        // The status takes the message bytes 24 to 31. Everything behind it must come back as it
        // was sent.
        EXPECT_EQ(Bytes(reply.begin() + 24 + 8, reply.end()), Bytes(request.begin() + 24 + 8, request.end()))
            << "nothing written past the status when the record had no room";
    }
    // All six have to be refused before the device's configuration is touched.
    EXPECT_TRUE(fixture.fake.commandsOf(DriverAbi::SetConfiguration).empty());
}

TEST_F(WdmRequests, select_interface_answers_the_new_setting_and_restarts_the_threads)
{
    fixture.configure();
    Bytes request = selectInterface(50, 3, {0, 1, 2});
    // A length of 12 ends before the interface record at offset 36, so the right length in the
    // reply cannot be a copy of the request's.
    putUrb(request, Urb::Length, 2, 12); // the answer sets the URB length itself
    const Bytes reply = fixture.exchange(request);
    ASSERT_EQ(reply.size(), request.size());
    EXPECT_EQ(urb(reply, Urb::Status, 8), 0u);
    // 20 bytes stand before the URB, which leaves 36 + 88 = 124.
    EXPECT_EQ(urb(reply, Urb::Length, 2), request.size() - 20);
    EXPECT_EQ(urb(reply, 36 + 3, 1), 1u);
    // The first pipe entry begins behind the 24-byte head of the record; its endpoint address is
    // at offset 2.
    EXPECT_EQ(urb(reply, 36 + 24 + 2, 1), 0x83u) << "the isochronous pipes of alternate setting 1";
    const auto last = fixture.fake.commandsOf(DriverAbi::SetInterface).back();
    EXPECT_EQ(last.block, (Bytes{0, 1}));
    // The handle is at offset 8 of the second pipe entry, 32 bytes after the first, which is the
    // OUT endpoint 0x04. One packet of 4 bytes is enough to show that the pipe is served.
    const Bytes transfer = fixture.exchange(isoRequest(52, 3, urb(reply, 36 + 24 + 32 + 8, 8), false, 4, {{0, 4}}));
    EXPECT_EQ(urb(transfer, Urb::Status, 8), 0u) << "a request thread serves the new setting's pipes";

    // Interface 0 has only the alternate settings 0 and 1.
    const Bytes unknown = fixture.exchange(selectInterface(51, 3, {0, 7, 2}));
    EXPECT_EQ(urb(unknown, Urb::Status, 8), StatusError);
}

TEST_F(WdmRequests, functions_not_handled_get_no_reply_and_one_error_line)
{
    TestSupport::LogCapture log(2);
    for (std::uint16_t function : {0x0C, 0x16, 0x25, 0x29}) {
        fixture.send(wdmRequest(1, 3, function, Urb::ControlTransferSize));
        // The log names the function in decimal, so 0x0C appears as #12. It is looked up without
        // waiting, so the line has to be written before send returns.
        EXPECT_TRUE(log.contains("ERROR - void decode_wdm_msg(Channel&, Device*, WdmMsg*) - Unknown WDM message #" +
                                 std::to_string(function)));
    }
    EXPECT_EQ(log.lines().size(), 4u);
    // The count flushes the channel first, so a reply still on its way would be noticed.
    EXPECT_EQ(fixture.channel.count(), 0u);
}

TEST_F(WdmRequests, a_status_request_asks_for_two_bytes_whatever_its_length)
{
    // The length of 100 must not get through: setup packet, reply and driver command all carry 2,
    // the size of a USB status.
    Bytes request = controlRequest(60, 3, GetStatusFromEndpoint, 0, 100);
    putUrb(request, Urb::StatusIndex, 2, 0x0181);
    const Bytes reply = fixture.exchange(request);
    expectControlReply(reply, 60, 2, 0);
    // 0x82 is a standard read from an endpoint and request 0 is GET_STATUS; the index 0x0181
    // follows with its low byte first, then the length 2.
    EXPECT_EQ(setupOf(reply), (Bytes{0x82, 0, 0, 0, 0x81, 0x01, 2, 0}));
    EXPECT_EQ(urb(reply, Urb::TransferFlags, 8), 3u);
    EXPECT_EQ(urb(reply, Urb::TransferBuffer, 8), 148u);
    const auto sent = fixture.fake.commandsOf(DriverAbi::ControlRead).back();
    EXPECT_EQ(get(sent.block, 8, 4), 2u);
}

TEST_F(WdmRequests, a_refused_read_is_a_stall_or_an_error_never_success)
{
    struct Case
    {
        std::uint16_t function;
        int err;
        std::uint64_t status;
    };
    // EPIPE is how the driver reports a stall and has a status of its own; other errors share the
    // general one. Both ways of reading are tried with both kinds.
    const Case cases[] = {
        {ControlTransfer, EPIPE, StatusStall},
        {ControlTransfer, ETIMEDOUT, StatusError},
        {VendorInterface, EPIPE, StatusStall},
        {ClassDevice, EIO, StatusError},
    };
    // The device itself would answer with success and no data, so the expected status has to come
    // from the failed command.
    fixture.fake.answerControl([](const std::uint8_t*, int) { return FakeUsb::Reply{{}, 0}; });
    for (const Case& c : cases) {
        // The failure has to be set on the command the function ends up in: control transfers use
        // ControlRead, vendor and class requests VendorClassRead.
        fixture.fake.failCommand(c.function == ControlTransfer ? DriverAbi::ControlRead : DriverAbi::VendorClassRead,
                                 c.err);
        const Bytes reply = fixture.exchange(controlRequest(61, 3, c.function, TransferDirectionIn, 18));
        expectControlReply(reply, 61, 0, c.status);
    }
}

TEST_F(WdmRequests, vendor_and_descriptor_reads_return_the_device_data)
{
    fixture.fake.answerControl([](const std::uint8_t* setup, int) {
        return FakeUsb::Reply{Bytes(setup, setup + 8), 0}; // echoes the setup packet it got
    });
    Bytes vendor = controlRequest(62, 3, VendorInterface, TransferDirectionIn, 8);
    putUrb(vendor, Urb::VendorRequest, 1, 0x33);
    putUrb(vendor, Urb::VendorValue, 2, 0x0201);
    putUrb(vendor, Urb::VendorIndex, 2, 0x0403);
    const Bytes vendorReply = fixture.exchange(vendor);
    expectControlReply(vendorReply, 62, 8, 0);
    // 0xC1 combines device to host (0x80), vendor (0x40) and interface (1). The value 0x0201 and
    // the index 0x0403 follow with their low bytes first, then the length 8.
    const Bytes expectedSetup{0xC1, 0x33, 0x01, 0x02, 0x03, 0x04, 8, 0};
    EXPECT_EQ(setupOf(vendorReply), expectedSetup);
    // Only six of the eight echoed bytes are compared, as the length is not part of what the
    // driver gets here.
    EXPECT_EQ(Bytes(vendorReply.begin() + 168, vendorReply.begin() + 174), Bytes(expectedSetup.begin(), expectedSetup.begin() + 6))
        << "the driver gets the first six setup bytes; the length travels apart";

    Bytes descriptor = controlRequest(63, 3, GetDescriptorFromDevice, TransferDirectionIn, 18);
    putUrb(descriptor, Urb::DescriptorType, 1, 1);
    const Bytes descriptorReply = fixture.exchange(descriptor);
    expectControlReply(descriptorReply, 63, 18, 0);
    // The descriptor type is the high byte of the value field, so type 1 with index 0 gives the
    // bytes 0 and 1. The length 18 is that of a device descriptor.
    EXPECT_EQ(setupOf(descriptorReply), (Bytes{0x80, 6, 0, 1, 0, 0, 18, 0}));
    EXPECT_EQ(Bytes(descriptorReply.begin() + 168, descriptorReply.end()), fixture.fake.script.deviceDescriptor);
}

TEST_F(WdmRequests, a_refused_descriptor_read_gets_the_failure_reply)
{
    Bytes request = controlRequest(64, 3, GetDescriptorFromDevice, TransferDirectionIn, 255);
    putUrb(request, Urb::DescriptorType, 1, 3); // a string the device does not have
    const Bytes reply = fixture.exchange(request);
    expectControlReply(reply, 64, 0, StatusError);
    EXPECT_EQ(urb(reply, Urb::TransferFlags, 8), 3u);
    // There is no data to point to, so the offset is 0 and not 148 as in a successful read.
    EXPECT_EQ(urb(reply, Urb::TransferBuffer, 8), 0u);
}

TEST_F(WdmRequests, control_out_echoes_its_data_and_a_refusal_is_an_error)
{
    const Bytes data{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Bytes request = controlRequest(65, 3, ControlTransfer, 0x2, 10, data);
    // Written with the low byte first this is 21 09 01 00 00 00 0A 00: a class request to an
    // interface, request 9, value 1, index 0, length 10, which matches the data.
    putUrb(request, Urb::SetupPacket, 8, 0x000A000000010921ull);
    const Bytes reply = fixture.exchange(request);
    expectControlReply(reply, 65, 10, 0);
    EXPECT_EQ(urb(reply, Urb::TransferFlags, 8), 2u) << "the flags as sent";
    EXPECT_EQ(Bytes(reply.begin() + 168, reply.end()), data);
    EXPECT_EQ(setupOf(reply), Bytes(request.begin() + 160, request.begin() + 168));
    EXPECT_EQ(fixture.fake.commandsOf(DriverAbi::ControlWrite).back().data, data);

    fixture.fake.failCommand(DriverAbi::ControlWrite, EIO);
    // A refused write still returns its ten bytes of data, whereas a refused read returns none;
    // only the status differs from success.
    expectControlReply(fixture.exchange(request), 65, 10, StatusError);
    fixture.fake.failCommand(DriverAbi::ControlWrite, EPIPE);
    expectControlReply(fixture.exchange(request), 65, 10, StatusStall);
}

TEST_F(WdmRequests, feature_requests_reply_without_data_and_a_refusal_gets_the_failure_reply)
{
    Bytes request = controlRequest(66, 3, SetFeatureToDevice, 0, 0);
    putUrb(request, Urb::FeatureSelector, 2, 1);
    const Bytes reply = fixture.exchange(request);
    expectControlReply(reply, 66, 0, 0);
    EXPECT_EQ(urb(reply, Urb::TransferFlags, 8), 0u);
    // Request 3 is SET_FEATURE, sent to the device, with the selector 1 as its value.
    EXPECT_EQ(setupOf(reply), (Bytes{0, 3, 1, 0, 0, 0, 0, 0}));

    // EPIPE gives the general error here, not the stall status that control transfers report for
    // it.
    fixture.fake.failCommand(DriverAbi::Feature, EPIPE);
    TestSupport::LogCapture log(2);
    const Bytes failure = fixture.exchange(request);
    expectControlReply(failure, 66, 0, StatusError);
    EXPECT_EQ(setupOf(failure), (Bytes{0, 3, 1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(log.contains("ERROR - feature_request: ioctl USBRD_FEATURE_CMD failed"));
}

TEST_F(WdmRequests, frame_number_answers_56_bytes_or_its_own_block_on_failure)
{
    fixture.fake.setFrameNumber(-5);
    // A URB of 36 bytes makes a message of 20 + 36 = 56, the size of the reply in both cases.
    const Bytes request = wdmRequest(67, 3, GetCurrentFrameNumber, 36);
    const Bytes reply = fixture.exchange(request);
    ASSERT_EQ(reply.size(), 56u);
    EXPECT_EQ(urb(reply, Urb::Function, 2), 7u);
    // The negative number must be sign-extended over all eight bytes, to 0xFFFFFFFFFFFFFFFB.
    EXPECT_EQ(urb(reply, Urb::FrameNumber, 8), static_cast<std::uint64_t>(-5ll));

    fixture.fake.failCommand(DriverAbi::GetIsoFrame, EIO);
    const Bytes failed = fixture.exchange(request);
    ASSERT_EQ(failed.size(), 56u);
    EXPECT_EQ(urb(failed, Urb::Status, 8), StatusError);
}

TEST_F(WdmRequests, pipe_requests_pass_the_endpoint_and_answer_64_bytes)
{
    // The pipe handles come from the configuration reply, so a configuration has to be selected
    // first.
    const Bytes configured = fixture.configure();
    Bytes request = wdmRequest(68, 3, ResetPipe, 44);
    putUrb(request, Urb::PipeHandle, 8, pipeHandle(configured, 0x81));
    putUrb(request, Urb::PipeReserved, 8, 0x1122334455667788ull);
    const Bytes reply = fixture.exchange(request);
    ASSERT_EQ(reply.size(), 64u);
    EXPECT_EQ(urb(reply, Urb::Function, 2), 0x1Eu);
    EXPECT_EQ(urb(reply, Urb::PipeReserved, 8), 0x1122334455667788ull);
    // Two little-endian 32-bit numbers: 1 for the reset, then the endpoint address 0x81.
    EXPECT_EQ(fixture.fake.commandsOf(DriverAbi::PipeRequest).back().block, (Bytes{1, 0, 0, 0, 0x81, 0, 0, 0}));

    putUrb(request, Urb::Function, 2, AbortPipe);
    putUrb(request, Urb::PipeHandle, 8, 12345); // names no pipe
    EXPECT_EQ(fixture.exchange(request).size(), 64u);
    // Read as one number, the lower half is 0 for the abort and the upper half 0xFFFF, which
    // stands in place of an endpoint when the handle names no pipe. The request is still passed on
    // and answered.
    EXPECT_EQ(get(fixture.fake.commandsOf(DriverAbi::PipeRequest).back().block, 0, 8), 0xFFFF00000000ull);
}

TEST_F(WdmRequests, requests_the_message_cannot_hold_get_the_failure_reply)
{
    Bytes outside = controlRequest(70, 3, ControlTransfer, 0, 10, Bytes(10, 1));
    // The URB and its data end at offset 148 + 10 = 158, but data starting at 150 would end at
    // 160.
    putUrb(outside, Urb::TransferBuffer, 8, 150); // the data would end past the message
    Bytes tooLong = controlRequest(71, 3, VendorDevice, TransferDirectionIn, 0x7FFFFFFF);
    // Taken as a signed 32-bit number this length is -1.
    Bytes negative = controlRequest(72, 3, ControlTransfer, TransferDirectionIn, 0xFFFFFFFF);
    Bytes cut = controlRequest(73, 3, GetDescriptorFromDevice, TransferDirectionIn, 18);
    cut.resize(100);
    // The size field is corrected as well, so the message is consistent in itself and merely ends
    // before the setup packet.
    put(cut, 0, 4, cut.size());
    // Four bytes of URB hold its Length and Function and nothing more.
    Bytes noFunction = wdmRequest(74, 3, ControlTransfer, 4);
    // Each reply must carry the sequence number of its own request, 70 to 74, even when the rest
    // of the request could not be read.
    for (const Bytes& request : {outside, tooLong, negative, cut, noFunction})
        expectControlReply(fixture.exchange(request), static_cast<std::uint32_t>(get(request, 12, 4)), 0,
                           StatusError);
    EXPECT_TRUE(fixture.fake.commandsOf(DriverAbi::ControlWrite).empty());
}
