/*
 * Turns a queued transfer's request into its own reply and sends it. encode_wdm_msg picks the bulk
 * or isochronous path by the URB's function code; each path overwrites the result fields in the
 * request's block, adjusts MsgSize for the data that travels back, and hands the message to
 * sendReply. The request is owned by the function handling it and is freed when that function
 * returns. A transfer that failed early takes the same path with a made-up driver response.
 */
#include "WdmReplies.h"

#include "DriverAbi.h"
#include "Channel.h"
#include "Logger.h"
#include "SysException.h"
#include "TransferChecks.h"
#include "UsbDebug.h"
#include "UsbProtocolMsg.h"
#include "UsbWire.h"
#include "UsbdStatus.h"

#include <algorithm>
#include <cerrno>

using namespace UsbWire;

namespace {

// The driver reports a negative errno, so a stalled endpoint arrives as -EPIPE and leaves as
// StallPid. Values without a case of their own become the general Error.
std::uint64_t bulkStatus(int status)
{
    switch (status) {
    case 0:
        return UsbdStatus::Success;
    case -ECONNRESET:
        return UsbdStatus::DevNotResponding;
    case -EPIPE:
        return UsbdStatus::StallPid;
    default:
        return UsbdStatus::Error;
    }
}

std::uint64_t isoStatus(int status)
{
    if (status == 0)
        return UsbdStatus::Success;
    if (status == -EMSGSIZE || status == -EINVAL)
        return UsbdStatus::InvalidParameter;
    return UsbdStatus::IsochRequestFailed;
}

// The bytes the driver reports, kept within what was asked for.
std::uint32_t transferred(int actualLength, std::uint32_t requested)
{
    // A negative count is treated like 0, and a count of 600 for a 512-byte request is cut to 512,
    // so later size arithmetic stays within the request.
    if (actualLength <= 0)
        return 0;
    return static_cast<std::uint32_t>(actualLength) < requested ? static_cast<std::uint32_t>(actualLength)
                                                                 : requested;
}

// MsgSize grows by the data an IN reply carries, or shrinks by the data an OUT
// request had sent; it never reaches past the block.
void resize(UsbProtocolMsg& reply, bool in, std::uint32_t amount)
{
    // A 160-byte IN request that received 512 bytes becomes a 672-byte reply; a 672-byte OUT
    // request that sent 512 bytes shrinks to 160.
    const std::uint64_t size = reply.GetMsgSize();
    std::uint64_t resized = in ? size + amount : (amount <= size ? size - amount : size);
    // If the grown size does not fit the block, the old MsgSize is kept, itself cut to the block.
    if (resized > reply.GetBlockSize())
        resized = size <= reply.GetBlockSize() ? size : reply.GetBlockSize();
    put32(reply.GetMsgData() + MsgSizeAt, static_cast<std::uint32_t>(resized));
}

// Dumps the length bytes of data at URB offset at, as far as the reply holds them.
void dumpData(UsbProtocolMsg& reply, std::uint64_t at, std::uint64_t length)
{
    const std::uint64_t held = reply.GetLength() > UrbAt ? reply.GetLength() - UrbAt : 0;
    if (at >= held)
        return;
    dump_buffer(reply.GetMsgData() + UrbAt + at, static_cast<int>(std::min(length, held - at)));
}

void sendReply(Channel& channel, UsbProtocolMsg& reply, const char* label)
{
    trace_wdm_reply(reply);
    // A SysException from sending ends here as a log line, so the caller carries on as if the
    // reply had gone out.
    try {
        channel.SendMsg(reply);
    } catch (const ZyrUtilities::SysException& e) {
        ZLOG_ERROR(label << e);
    }
}

void bulk_transfer_response(Channel& channel, std::unique_ptr<UsbProtocolMsg> request, int actualLength,
                            int status)
{
    unsigned char* urb = request->GetMsgData() + UrbAt;
    const bool in = get64(urb + Urb::TransferFlags) & TransferDirectionIn;
    // The requested length has to be read before the same field is overwritten with the
    // transferred count below.
    const std::uint32_t t = transferred(actualLength, get32(urb + Urb::TransferBufferLength));
    put64(urb + Urb::Status, bulkStatus(status));
    put64(urb + Urb::TransferBufferLength, t);
    resize(*request, in, t);
    if (usb_debug >= 3 && in)
        dumpData(*request, Urb::BulkTransferSize, t);
    sendReply(channel, *request, "bulk_transfer_response: ");
}

} // namespace

void iso_transfer_response(Channel& channel, Device*, std::unique_ptr<UsbProtocolMsg> request, int actualLength,
                           int status, int startFrame, int errorCount)
{
    unsigned char* block = request->GetMsgData();
    unsigned char* urb = block + UrbAt;
    const bool in = get64(urb + Urb::TransferFlags) & TransferDirectionIn;
    const std::uint32_t requested = get32(urb + Urb::TransferBufferLength);
    put64(urb + Urb::Status, isoStatus(status));
    put64(urb + Urb::TransferBufferLength, transferred(actualLength, requested));
    // The requested length is put in this field because TransferBufferLength now holds the
    // transferred count.
    put64(urb + Urb::TransferBufferMDL, requested);
    putSigned64(urb + Urb::StartFrame, startFrame);
    putSigned64(urb + Urb::ErrorCount, errorCount);
    const std::vector<UsbDriverIsoFrame>& frames = request->IsoFrames();
    const std::int32_t packets = TransferChecks::isoPacketCount(*request);
    for (std::int32_t i = 0; i >= 0 && i < packets; ++i) {
        // Packet entries are 24 bytes apart from URB offset 164, so packet 2 is at 212.
        const std::size_t at = Urb::IsoPackets + static_cast<std::size_t>(i) * Urb::IsoPacketSize;
        if (!request->HoldsInUrb(at, Urb::IsoPacketSize))
            break;
        // The driver's array can be shorter than the packet count; a packet without an entry is
        // reported with length 0 and as failed.
        const bool known = static_cast<std::size_t>(i) < frames.size();
        put64(urb + at + Urb::IsoPacketLength, in && known ? frames[i].transferred : 0);
        put64(urb + at + Urb::IsoPacketStatus,
              known && frames[i].status == 0 ? UsbdStatus::Success : UsbdStatus::IsochRequestFailed);
    }
    request->IsoFrames().clear();
    put64(urb + Urb::HcaSecondWord, 0); // the packet array is ours alone
    // Unlike the bulk reply, this one is sized by the whole requested length. The packets keep the
    // offsets the request gave them, so short packets leave gaps in the data.
    resize(*request, in, requested);
    if (usb_debug >= 2 && in)
        dumpData(*request, get64(urb + Urb::TransferBuffer), requested);
    sendReply(channel, *request, "iso_transfer_response: ");
}

void encode_wdm_msg(Channel& channel, Device* device, std::unique_ptr<UsbProtocolMsg> request,
                    const UsbDriverResp& response)
{
    // The request must already hold a block with a complete URB header, as the function code is
    // read directly from it.
    switch (get16(request->GetMsgData() + UrbAt + Urb::Function)) {
    case BulkOrInterruptTransfer:
        bulk_transfer_response(channel, std::move(request), response.actualLength, response.status);
        break;
    case IsochTransfer:
        iso_transfer_response(channel, device, std::move(request), response.actualLength, response.status,
                              response.startFrame, response.errorCount);
        break;
    default:
        ZLOG_ERROR("void encode_wdm_msg(Channel&, Device*, USBR_MSG*, UsbDriverResp&) - Unknown aysnc message");
    }
}

void answer_failed_transfer(Channel& channel, Device* device, std::unique_ptr<UsbProtocolMsg> request, int err)
{
    // An err of 0 is replaced by EIO, so a failed transfer cannot be reported as success. EPIPE
    // becomes -EPIPE and reaches a bulk sender as StallPid.
    UsbDriverResp failed{request->GetSequenceNum(), 0, -(err ? err : EIO), 0, 0};
    encode_wdm_msg(channel, device, std::move(request), failed);
}
