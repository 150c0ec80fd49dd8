/*
 * Carries out the sender's WDM requests on a device and answers them. decode_wdm_msg classifies
 * the URB's function code, checks that the message holds the bytes this kind of request reads, and
 * then dispatches. Bulk, interrupt and isochronous transfers move to the device's request queue;
 * the other known kinds run their driver command on the calling thread and reply before returning.
 * Selections reply in the request's own block, the rest in a newly built one. Handlers reached
 * through execute report failure by throwing, and decode_wdm_msg turns that into an error reply.
 */
#include "WdmRequests.h"

#include "Device.h"
#include "Driver.h"
#include "Channel.h"
#include "Logger.h"
#include "SysException.h"
#include "TransferChecks.h"
#include "UrbView.h"
#include "UsbDebug.h"
#include "UsbdStatus.h"
#include "WdmMsg.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using namespace UsbWire;
using ZyrUtilities::Exception;
using ZyrUtilities::SysException;

namespace {

// What a function code asks for, with the bmRequestType, recipient or set flag it implies.
enum class Kind { Unknown, SelectConfig, SelectIntf, Pipe, Frame, Control, Queued, Descriptor, Feature, Status, Vendor };

// The table in classify fills these members by position and leaves out trailing zeros, so changing
// their order would change the meaning of its entries.
struct Request
{
    Kind kind = Kind::Unknown;
    unsigned char requestType = 0; // bmRequestType, or the recipient of a feature request
    int set = 0;                   // feature requests: 1 set, 0 clear
};

// Maps a function code to its handling. decode_wdm_msg uses it to dispatch and fill_setup_pkt to
// choose the packet's fields, so a new code added here affects both. A code that is not listed
// comes back as Unknown.
Request classify(std::uint16_t function)
{
    switch (function) {
    case SelectConfiguration: return {Kind::SelectConfig};
    case SelectInterface: return {Kind::SelectIntf};
    case AbortPipe:
    case ResetPipe: return {Kind::Pipe};
    case GetCurrentFrameNumber: return {Kind::Frame};
    case ControlTransfer: return {Kind::Control};
    case BulkOrInterruptTransfer:
    case IsochTransfer: return {Kind::Queued};
    // The descriptor and status entries have bit 0x80 set, which marks device-to-host in a setup
    // packet; the low bits name the recipient.
    case GetDescriptorFromDevice: return {Kind::Descriptor, 0x80};
    case GetDescriptorFromEndpoint: return {Kind::Descriptor, 0x82};
    case GetDescriptorFromInterface: return {Kind::Descriptor, 0x81};
    // Recipients are numbered as in a setup packet: 0 device, 1 interface, 2 endpoint, 3 other.
    case SetFeatureToDevice: return {Kind::Feature, 0, 1};
    case SetFeatureToInterface: return {Kind::Feature, 1, 1};
    case SetFeatureToEndpoint: return {Kind::Feature, 2, 1};
    case SetFeatureToOther: return {Kind::Feature, 3, 1};
    case ClearFeatureToDevice: return {Kind::Feature, 0, 0};
    case ClearFeatureToInterface: return {Kind::Feature, 1, 0};
    case ClearFeatureToEndpoint: return {Kind::Feature, 2, 0};
    case ClearFeatureToOther: return {Kind::Feature, 3, 0};
    case GetStatusFromDevice: return {Kind::Status, 0x80};
    case GetStatusFromInterface: return {Kind::Status, 0x81};
    case GetStatusFromEndpoint: return {Kind::Status, 0x82};
    case GetStatusFromOther: return {Kind::Status, 0x83};
    // Vendor and class codes do not tell the direction, so the entries leave bit 0x80 clear and
    // execute adds it for reads.
    case VendorDevice: return {Kind::Vendor, 0x40};
    case VendorInterface: return {Kind::Vendor, 0x41};
    case VendorEndpoint: return {Kind::Vendor, 0x42};
    case VendorOther: return {Kind::Vendor, 0x43};
    case ClassDevice: return {Kind::Vendor, 0x20};
    case ClassInterface: return {Kind::Vendor, 0x21};
    case ClassEndpoint: return {Kind::Vendor, 0x22};
    case ClassOther: return {Kind::Vendor, 0x23};
    default: return {};
    }
}

// The URB bytes each kind of request reads.
std::size_t urbSizeNeeded(Kind kind)
{
    switch (kind) {
    // This covers the fixed 44 bytes only; the interface records behind them are checked one by
    // one in selectConfigurationSteps.
    case Kind::SelectConfig: return Urb::ConfigurationInterfaces;
    // The record starts at offset 36 and its head takes 24 bytes, so at least 60 are needed.
    case Kind::SelectIntf: return Urb::SelectInterfaceRecord + InterfaceRecordHead;
    case Kind::Pipe: return Urb::PipeRequestSize;
    case Kind::Frame: return Urb::FrameNumberSize;
    case Kind::Queued: return Urb::BulkTransferSize;
    default: return Urb::ControlTransferSize;
    }
}

const char* const DecodeText = "void decode_wdm_msg(Channel&, Device*, WdmMsg*)";

// Sends a reply to the sender.
void sendReply(Channel& channel, UsbProtocolMsg& reply)
{
    trace_wdm_reply(reply);
    // An exception from sending is passed on to the caller.
    channel.SendMsg(reply);
}

// A reply in the control-transfer form, data copied after the URB. The length
// is one already checked (at most TransferChecks::MaxTransferLength).
std::unique_ptr<WdmMsg> controlReply(const UrbView& request, void* data, std::uint32_t length,
                                     std::uint64_t transferFlags, std::uint64_t status, const unsigned char* setup,
                                     bool pointAtData)
{
    std::unique_ptr<WdmMsg> reply(new WdmMsg(request.sequenceNum(), request.deviceNum()));
    reply->CreateControlTransfer(static_cast<int>(length), static_cast<char*>(data), transferFlags,
                                 static_cast<long>(status));
    unsigned char* urb = reply->GetMsg();
    // CreateControlTransfer leaves the buffer offset zero when there is no data. Read and write
    // replies want it set to 148 even then, which this line does.
    if (pointAtData)
        put64(urb + Urb::TransferBuffer, Urb::ControlTransferSize);
    std::memcpy(urb + Urb::SetupPacket, setup, 8);
    return reply;
}

// The reply of a pipe or frame-number request: a new block of the header and a
// URB of urbLength bytes with the request's function and Status 0, every other
// byte zero.
std::unique_ptr<WdmMsg> shortReply(const UrbView& request, std::uint16_t urbLength)
{
    std::unique_ptr<WdmMsg> reply(new WdmMsg(request.sequenceNum(), request.deviceNum()));
    // A pipe request's URB of 44 bytes makes a 64-byte message, and a frame-number URB of 36 bytes
    // makes one of 56.
    const std::size_t size = UrbAt + urbLength;
    void* block = std::calloc(size, 1);
    if (!block)
        throw std::bad_alloc();
    // The block must be adopted before the two fill calls, which write into it. From here on the
    // message frees it, even if a later step throws.
    reply->SetMsgData(block, size);
    reply->FillMsgHdr(static_cast<std::uint32_t>(size));
    reply->FillUrbHdr(urbLength, request.function(), static_cast<long>(UsbdStatus::Success));
    return reply;
}

// The status of a control-type read or write the driver refused with err:
// a stall for EPIPE, USBD_STATUS_ERROR for anything else, success for none.
std::uint64_t refusalStatus(int err)
{
    // err is a positive errno here, whereas the completion statuses of queued transfers are
    // negative.
    if (err == 0)
        return UsbdStatus::Success;
    return err == EPIPE ? UsbdStatus::StallPid : UsbdStatus::Error;
}

// A read or write length from the sender: at most TransferChecks::MaxTransferLength.
std::uint32_t checkedLength(std::int32_t length)
{
    // Refusing negative and oversized values here bounds the allocation for reads and lets callers
    // convert the length to int again without change.
    if (length < 0 || static_cast<std::uint32_t>(length) > TransferChecks::MaxTransferLength)
        throw Exception("Invalid transfer length");
    return static_cast<std::uint32_t>(length);
}

// A buffer that cannot be allocated is logged under the given signature and reported as a
// SysException with ENOMEM instead of std::bad_alloc.
std::vector<char> allocate(std::size_t size, const char* signature)
{
    try {
        return std::vector<char>(size);
    } catch (const std::bad_alloc&) {
        ZLOG_ERROR(signature << " - Memory allocation failure");
        throw SysException("Memory alloc failure", ENOMEM);
    }
}

enum class ReadKind { Descriptor, ControlIn, VendorIn, Status };

// Texts for the log lines, so that the shared read_request reports under the name of the request
// it serves.
struct ReadMember
{
    const char* label;
    const char* signature;
};

ReadMember memberOf(ReadKind kind)
{
    switch (kind) {
    case ReadKind::Descriptor:
        return {"get_descriptor: ", "void get_descriptor(Channel&, Device*, USBR_MSG_WDM&, UCHAR)"};
    case ReadKind::ControlIn:
        return {"control_transfer_rd_request: ", "void control_transfer_rd_request(Channel&, Device*, USBR_MSG_WDM&)"};
    case ReadKind::VendorIn:
        return {"vendor_class_rd_request: ",
                "void vendor_class_rd_request(Channel&, Device*, UCHAR, USBR_MSG_WDM&)"};
    default:
        return {"get_status_request: ", "void get_status_request(Channel&, Device*, USBR_MSG_WDM&, UCHAR)"};
    }
}

// The driver command of a read request; returns the bytes placed in buffer.
int runRead(ReadKind kind, Driver& driver, const UrbView& request, unsigned char requestType, const unsigned char* setup,
            std::vector<char>& buffer)
{
    // The buffer was sized to the checked length, so its size doubles as the limit passed to the
    // driver.
    const int length = static_cast<int>(buffer.size());
    switch (kind) {
    case ReadKind::Descriptor:
        return driver.get_descriptor_data(buffer.data(), static_cast<char>(requestType),
                                          static_cast<char>(request.u8(Urb::DescriptorType)),
                                          static_cast<char>(request.u8(Urb::DescriptorIndex)),
                                          static_cast<short>(request.u16(Urb::LanguageId)), length);
    case ReadKind::VendorIn:
        return driver.usbr_vendor_class_rd_request(requestType, buffer.data(), request.u8(Urb::VendorRequest),
                                                   request.u16(Urb::VendorValue), request.u16(Urb::VendorIndex),
                                                   length);
    default: // control in and status: the setup packet as given
        return driver.usbr_control_rd_request(setup, buffer.data(), length);
    }
}

// Descriptor, control-in, vendor-or-class-in and status requests.
void read_request(Channel& channel, Device* device, UrbView& request, ReadKind kind, unsigned char requestType)
{
    const ReadMember member = memberOf(kind);
    // A USB status answer is two bytes long, so the length in the message is neither used nor
    // checked for this kind.
    const std::uint32_t length = kind == ReadKind::Status ? 2u : checkedLength(request.length());
    unsigned char setup[8] = {};
    // A control transfer brings its own setup packet; for the other kinds it is put together from
    // the URB's fields.
    if (kind == ReadKind::ControlIn)
        std::memcpy(setup, request.at(Urb::SetupPacket), sizeof setup);
    else
        fill_setup_pkt(setup, request.message(), requestType);
    std::vector<char> buffer = allocate(length, member.signature);
    int count = 0;
    int err = 0;
    try {
        count = runRead(kind, device->get_driver(), request, requestType, setup, buffer);
    } catch (const SysException& e) {
        // A refused descriptor read goes up to decode_wdm_msg and is answered by fct_failure. The
        // other kinds stay here and answer with a status that reflects the errno.
        if (kind == ReadKind::Descriptor) {
            ZLOG_ERROR(member.label << e.what());
            throw;
        }
        // count is still 0 at this point, so the reply carries no data; EPIPE gives it the status
        // StallPid.
        err = e.getErr();
    } catch (const Exception& e) {
        ZLOG_ERROR(member.label << e.what());
        throw;
    }
    std::unique_ptr<WdmMsg> reply;
    try {
        // The reply is sized by the bytes the driver returned, not by those asked for: a 255-byte
        // request answered with 18 bytes gives a message of 168 + 18 = 186.
        reply = controlReply(request, buffer.data(), static_cast<std::uint32_t>(count),
                             TransferDirectionIn | TransferShortOk, refusalStatus(err), setup, true);
    } catch (const std::bad_alloc&) {
        ZLOG_ERROR(member.signature << " - Memory allocation failure");
        throw SysException("Memory alloc failure", ENOMEM);
    }
    sendReply(channel, *reply);
}

// The length of a write request's data.
std::uint32_t writeLength(const UrbView& request)
{
    return checkedLength(request.length());
}

// The data of a write request: writeLength bytes at TransferBuffer, none when
// the length is 0.
unsigned char* writeData(const UrbView& request)
{
    const std::uint32_t length = writeLength(request);
    // With no data to send, the buffer offset is not looked at, so its value does not matter.
    if (!length)
        return nullptr;
    const std::uint64_t at = request.u64(Urb::TransferBuffer);
    // The offset comes from the message, so the whole range is checked before a pointer is made
    // from it.
    if (!request.has(at, length))
        throw Exception("Transfer buffer outside the message");
    return request.at(static_cast<std::size_t>(at));
}

// Control-out and vendor-or-class-out requests.
void write_request(Channel& channel, Device* device, UrbView& request, bool vendor, unsigned char requestType,
                   unsigned char* data, std::uint32_t length)
{
    unsigned char setup[8] = {};
    if (vendor)
        fill_setup_pkt(setup, request.message(), requestType);
    else
        std::memcpy(setup, request.at(Urb::SetupPacket), sizeof setup);
    const char* label = vendor ? "vendor_class_wr_request: " : "control_transfer_wr_request: ";
    int err = 0;
    try {
        Driver& driver = device->get_driver();
        if (vendor)
            driver.usbr_vendor_class_wr_request(requestType, request.u8(Urb::VendorRequest),
                                                request.u16(Urb::VendorValue), request.u16(Urb::VendorIndex), data,
                                                static_cast<int>(length));
        else
            driver.usbr_control_wr_request(setup, data, static_cast<int>(length));
    } catch (const SysException& e) {
        // A refusal by the driver still gets a regular reply, with the errno mapped to its status;
        // other exceptions are logged and passed on.
        err = e.getErr();
    } catch (const Exception& e) {
        ZLOG_ERROR(label << e.what());
        throw;
    }
    // The reply repeats the written data and the request's flags, so 64 bytes written give a
    // 232-byte message. data points into the request's block, which must therefore stay in place
    // until this copy is made.
    std::unique_ptr<WdmMsg> reply = controlReply(request, data, length, request.u64(Urb::TransferFlags),
                                                 refusalStatus(err), setup, true);
    sendReply(channel, *reply);
}

void get_descriptor(Channel& channel, Device* device, UrbView& request, unsigned char requestType)
{
    read_request(channel, device, request, ReadKind::Descriptor, requestType);
}

void control_transfer_rd_request(Channel& channel, Device* device, UrbView& request)
{
    // The type 0 is not used: for this kind both the setup packet and the driver command come from
    // the packet in the URB.
    read_request(channel, device, request, ReadKind::ControlIn, 0);
}

void control_transfer_wr_request(Channel& channel, Device* device, UrbView& request, unsigned char* data,
                                 std::uint32_t length)
{
    write_request(channel, device, request, false, 0, data, length);
}

void vendor_class_rd_request(Channel& channel, Device* device, unsigned char requestType, UrbView& request)
{
    read_request(channel, device, request, ReadKind::VendorIn, requestType);
}

void vendor_class_wr_request(Channel& channel, Device* device, unsigned char requestType, UrbView& request,
                             unsigned char* data, std::uint32_t length)
{
    write_request(channel, device, request, true, requestType, data, length);
}

void get_status_request(Channel& channel, Device* device, UrbView& request, unsigned char requestType)
{
    // The request type only goes into the setup packet, because the driver command for a status
    // read is the plain control read.
    read_request(channel, device, request, ReadKind::Status, requestType);
}

void feature_request(Channel& channel, Device* device, UrbView& request, int set, unsigned char recipient)
{
    try {
        // If the driver refuses, the exception is logged and passed on, and decode_wdm_msg sends
        // the error reply; the reply built below is for success alone.
        device->get_driver().usbr_feature_request(set, recipient, request.u16(Urb::FeatureSelector),
                                                  request.u16(Urb::FeatureIndex));
    } catch (const Exception& e) {
        ZLOG_ERROR("feature_request: " << e.what());
        throw;
    }
    unsigned char setup[8] = {};
    // The recipient serves as the request type as it stands: a feature request goes host to
    // device, so its direction bit is 0.
    fill_setup_pkt(setup, request.message(), recipient);
    std::unique_ptr<WdmMsg> reply = controlReply(request, nullptr, 0, 0, UsbdStatus::Success, setup, false);
    sendReply(channel, *reply);
}

void pipe_request(Channel& channel, Device* device, UrbView& request)
{
    // The driver's operation code is 1 to reset the pipe and 0 to abort it.
    const int operation = request.function() == ResetPipe ? 1 : 0;
    // The sender knows a pipe only by the handle it was given, so the endpoint has to be looked up
    // before the driver can be called.
    const int endpoint = device->get_pipe_from_handle(request.u64(Urb::PipeHandle));
    try {
        device->get_driver().usbr_pipe_request(operation, endpoint & 0xFFFF);
    } catch (const Exception& e) {
        ZLOG_ERROR("pipe_request: " << e.what());
        throw;
    }
    std::unique_ptr<WdmMsg> reply = shortReply(request, Urb::PipeRequestSize);
    // These 16 bytes cover URB offsets 28 to 43 and so complete the 44-byte URB.
    std::memcpy(reply->GetMsg() + Urb::PipeHandle, request.at(Urb::PipeHandle), 16); // handle and reserved bytes
    sendReply(channel, *reply);
}

void get_iso_frame(Channel& channel, Device* device, UrbView& request)
{
    int frame = 0;
    try {
        device->get_driver().usbr_iso_frame(&frame);
    } catch (const Exception& e) {
        ZLOG_ERROR("get_iso_frame: " << e.what());
        // The caller catches this and answers in the request's own block, not through fct_failure.
        throw;
    }
    std::unique_ptr<WdmMsg> reply = shortReply(request, Urb::FrameNumberSize);
    putSigned64(reply->GetMsg() + Urb::FrameNumber, frame);
    sendReply(channel, *reply);
}

// Sends the request's own block back with Status: the answer of the selections
// and of a failed frame-number request.
void answerWithOwnBlock(Channel& channel, UrbView& request, std::uint64_t status)
{
    // Only Status is changed, so the rest of the block, including interface records already
    // rewritten, goes back as it is. The message must still hold its block.
    put64(request.at(Urb::Status), status);
    sendReply(channel, request.message());
}

// The interface record at URB offset at, rewritten by the device for its
// interface number; it must have room up to URB offset end. Returns its new length.
std::size_t rewriteInterface(Device* device, UrbView& request, std::size_t at, std::uint64_t end)
{
    // Byte 2 of the record is the interface number and byte 3 the alternate setting to select.
    const unsigned char number = request.u8(at + 2);
    device->set_current_interface(number, request.u8(at + 3));
    // The first call passes no buffer and only asks for the size, so the room can be checked
    // before the second call writes the record. It follows set_current_interface so that the size
    // belongs to the newly chosen setting.
    const int size = device->get_current_interface(nullptr, number);
    // A 120-byte record at offset 44 needs end to be at least 164; otherwise nothing is written.
    if (size < static_cast<int>(InterfaceRecordHead) || at + static_cast<std::uint64_t>(size) > end)
        throw Exception("No room for the interface record");
    device->get_current_interface(reinterpret_cast<char*>(request.at(at)), number);
    return static_cast<std::size_t>(size);
}

void selectConfigurationSteps(Device* device, UrbView& request)
{
    const std::uint64_t urbLength = request.u16(Urb::Length);
    const std::uint64_t descriptor = request.u64(Urb::ConfigurationDescriptor);
    // A null descriptor asks to unconfigure the device, which the driver cannot do.
    if (urbLength < Urb::ConfigurationInterfaces || !request.has(0, urbLength) || descriptor == 0 ||
        !request.has(descriptor, 6))
        throw Exception("Invalid select configuration request");
    // Byte 5 of a configuration descriptor is its configuration value, which is why six bytes had
    // to be present.
    const unsigned char value = *request.at(static_cast<std::size_t>(descriptor) + 5);
    // The request threads are stopped before the configuration changes, so they do not work on
    // pipes that are being replaced.
    device->stop_request_threads();
    device->set_current_config(value);
    std::size_t at = Urb::ConfigurationInterfaces;
    while (at < urbLength) {
        // The head must fit before its fields are read. As rewriteInterface returns at least 24,
        // each round moves forward and the loop ends.
        if (at + InterfaceRecordHead > urbLength || request.u16(at) < InterfaceRecordHead)
            throw Exception("Invalid interface record");
        // The next record is looked for behind the rewritten one: a new size of 56 at offset 44
        // puts it at 100.
        at += rewriteInterface(device, request, at, urbLength);
    }
    put64(request.at(Urb::ConfigurationHandle), device->get_cfg_handle());
    // The threads start after this call, so a configuration the driver refuses does not set them
    // running.
    device->get_driver().usbr_set_configuration(value);
    device->start_request_threads();
    device->start_response_thread();
}

void select_configuration(Channel& channel, Device* device, UrbView& request)
{
    try {
        selectConfigurationSteps(device, request);
        answerWithOwnBlock(channel, request, UsbdStatus::Success);
    } catch (...) {
        // Any failed step ends up as status Error in the same block, which may by then contain
        // some rewritten records.
        answerWithOwnBlock(channel, request, UsbdStatus::Error);
    }
}

void select_interface(Channel& channel, Device* device, UrbView& request)
{
    try {
        // The room for the record is what the message really holds, not the URB's Length.
        // decode_wdm_msg has already made sure of 60 URB bytes, so the subtraction cannot wrap.
        const std::uint64_t end = request.message().GetLength() - UrbAt;
        const unsigned char number = request.u8(Urb::SelectInterfaceRecord + 2);
        // Only this interface is being changed, so its number is passed to stop and restart its
        // own threads.
        device->stop_request_threads_intf(number);
        rewriteInterface(device, request, Urb::SelectInterfaceRecord, end);
        device->start_request_threads_intf(number);
        // Length is set to the whole part after the message header and device number: a 200-byte
        // message gives 180.
        put16(request.at(Urb::Length), static_cast<std::uint16_t>(end));
        answerWithOwnBlock(channel, request, UsbdStatus::Success);
    } catch (...) {
        answerWithOwnBlock(channel, request, UsbdStatus::Error);
    }
}

// Bulk, interrupt and isochronous transfers: the direction follows the
// endpoint's, and the checked request goes to the device's request queue.
void queue_transfer(Channel& channel, Device* device, UrbView& request)
{
    const int endpoint = device->get_pipe_from_handle(request.u64(Urb::PipeHandle));
    // The sender's direction bit is dropped and set again from bit 0x80 of the endpoint, so 0x81
    // counts as IN and 0x02 as OUT. The completion code later reads this flag to decide whether
    // the reply grows or shrinks.
    std::uint64_t flags = request.u64(Urb::TransferFlags) & ~TransferDirectionIn;
    if (endpoint & 0x80)
        flags |= TransferDirectionIn;
    put64(request.at(Urb::TransferFlags), flags);
    if (!TransferChecks::transferValid(request.message())) {
        // The error reply is built from the request's fields, so it has to come before Take gives
        // the block away.
        fct_failure(channel, device, request.message());
        return;
    }
    // Take leaves the caller's message without a block, so the request must not be used after this
    // line. Its reply is sent when the transfer completes.
    device->get_req_queue().put_task(std::unique_ptr<UsbProtocolMsg>(request.message().Take()));
}

void execute(Channel& channel, Device* device, UrbView& request, const Request& kind)
{
    switch (kind.kind) {
    case Kind::Pipe:
        return pipe_request(channel, device, request);
    case Kind::Control:
        if (request.isIn())
            return control_transfer_rd_request(channel, device, request);
        // writeData and writeLength both check the length, so a bad length or data range throws
        // before the driver is called.
        return control_transfer_wr_request(channel, device, request, writeData(request), writeLength(request));
    case Kind::Descriptor:
        return get_descriptor(channel, device, request, kind.requestType);
    case Kind::Feature:
        return feature_request(channel, device, request, kind.set, kind.requestType);
    case Kind::Status:
        return get_status_request(channel, device, request, kind.requestType);
    case Kind::Vendor:
        // The added 0x80 marks a read: 0x21 for a class request to an interface becomes 0xA1.
        if (request.isIn())
            return vendor_class_rd_request(channel, device, static_cast<unsigned char>(kind.requestType | 0x80),
                                           request);
        return vendor_class_wr_request(channel, device, kind.requestType, request, writeData(request),
                                       writeLength(request));
    default:
        // The remaining kinds do not get here, as decode_wdm_msg has handled or rejected them
        // before calling execute.
        return;
    }
}

} // namespace

// Puts together the eight bytes of a USB setup packet from the URB's fields: type, request, value,
// index and length, the last three little-endian. setup must have room for all eight. Kinds that
// have no such fields leave it entirely zero, the type included.
void fill_setup_pkt(unsigned char* setup, UsbProtocolMsg& message, unsigned char requestType)
{
    UrbView request(message);
    std::memset(setup, 0, 8);
    const Request kind = classify(request.function());
    switch (kind.kind) {
    case Kind::Descriptor:
        // 6 is the standard GET_DESCRIPTOR request. The value field holds the index in its low
        // byte and the type in its high byte, so descriptor type 1 with index 0 is stored as 00
        // 01.
        setup[1] = 6;
        setup[2] = request.u8(Urb::DescriptorIndex);
        setup[3] = request.u8(Urb::DescriptorType);
        put16(setup + 4, request.u16(Urb::LanguageId));
        put16(setup + 6, static_cast<std::uint16_t>(request.u32(Urb::TransferBufferLength)));
        break;
    case Kind::Feature:
        // 3 is SET_FEATURE and 1 is CLEAR_FEATURE; neither carries data, so the length stays 0.
        setup[1] = kind.set ? 3 : 1;
        put16(setup + 2, request.u16(Urb::FeatureSelector));
        put16(setup + 4, request.u16(Urb::FeatureIndex));
        break;
    case Kind::Vendor:
        setup[1] = request.u8(Urb::VendorRequest);
        put16(setup + 2, request.u16(Urb::VendorValue));
        put16(setup + 4, request.u16(Urb::VendorIndex));
        put16(setup + 6, static_cast<std::uint16_t>(request.u32(Urb::TransferBufferLength)));
        break;
    case Kind::Status:
        put16(setup + 4, request.u16(Urb::StatusIndex));
        // GET_STATUS has request code 0, which the memset has already put in place; only its
        // two-byte length is left to write.
        setup[6] = 2;
        break;
    default:
        return;
    }
    setup[0] = requestType;
}

// Answers with a new control-transfer message without data and with status Error, whatever the
// request's function was. The request's own block is left unchanged.
void fct_failure(Channel& channel, Device*, UsbProtocolMsg& message)
{
    UrbView request(message);
    unsigned char setup[8];
    fill_setup_pkt(setup, message, 0);
    std::unique_ptr<WdmMsg> reply = controlReply(request, nullptr, 0, TransferDirectionIn | TransferShortOk,
                                                 UsbdStatus::Error, setup, false);
    sendReply(channel, *reply);
}

void decode_wdm_msg(Channel& channel, Device* device, UsbProtocolMsg& message)
{
    trace_wdm_request(message);
    UrbView request(message);
    // The function code lies in the URB header, so it is read only once all 28 bytes are known to
    // be there.
    if (!request.has(0, Urb::HeaderSize)) {
        fct_failure(channel, device, message);
        return;
    }
    const Request kind = classify(request.function());
    if (kind.kind == Kind::Unknown) {
        ZLOG_ERROR(DecodeText << " - Unknown WDM message #" << static_cast<unsigned>(request.function()));
        // An unknown function is only logged; the sender gets no reply to it.
        return;
    }
    // After this check the handlers can read the fixed fields of their kind directly; offsets and
    // lengths found in those fields still need checks of their own.
    if (!request.has(0, urbSizeNeeded(kind.kind))) {
        fct_failure(channel, device, message);
        return;
    }
    switch (kind.kind) {
    case Kind::Queued:
        // No answer of its own: a failure (no configuration to find the pipe
        // in) leaves for the dispatcher, which drops the message.
        return queue_transfer(channel, device, request);
    case Kind::SelectConfig:
        return select_configuration(channel, device, request);
    case Kind::SelectIntf:
        return select_interface(channel, device, request);
    case Kind::Frame:
        try {
            get_iso_frame(channel, device, request);
        } catch (...) {
            // The status goes into the block the sender supplied, so this failure comes back with
            // the request's own function and length.
            answerWithOwnBlock(channel, request, UsbdStatus::Error);
        }
        return;
    default:
        break;
    }
    try {
        execute(channel, device, request, kind);
    } catch (...) {
        // Every exception from execute ends here, whatever its type, and is answered with a
        // general error. The handlers have logged driver failures before rethrowing them.
        fct_failure(channel, device, message);
    }
}
