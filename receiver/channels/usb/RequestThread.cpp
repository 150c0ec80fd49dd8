#include "RequestThread.h"

#include "Device.h"
#include "Driver.h"
#include "SysException.h"
#include "TransferChecks.h"
#include "WdmReplies.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace UsbWire;

namespace {

unsigned char* urbOf(UsbProtocolMsg& record)
{
    return record.GetMsgData() + UrbAt;
}

} // namespace

void RequestThread::run()
{
    RequestQueue& queue = m_device.get_req_queue();
    while (!m_halt) {
        std::unique_ptr<UsbProtocolMsg> record;
        try {
            record = queue.get_task(m_pipeHandle);
        } catch (...) {
            continue; // nothing came within the wait
        }
        if (!record)
            continue;
        try {
            submit_request(std::move(record));
        } catch (const std::exception&) {
            // The request is lost; the thread goes on serving the device.
        }
    }
}

std::unique_ptr<UsbProtocolMsg> RequestThread::withDataArea(std::unique_ptr<UsbProtocolMsg> record, bool iso)
{
    const std::uint32_t length = get32(urbOf(*record) + Urb::TransferBufferLength);
    // Bulk: the header, device number and URB, then the data; MsgSize grows by
    // what the device delivers. Isochronous: the whole request, then the data.
    const std::size_t kept = iso ? record->GetMsgSize() : UrbAt + Urb::BulkTransferSize;
    auto* block = static_cast<unsigned char*>(std::calloc(kept + length, 1));
    if (!block)
        throw ZyrUtilities::SysException("Can't get temporary memory", errno);
    std::memcpy(block, record->GetMsgData(), kept);
    std::unique_ptr<UsbProtocolMsg> copy(new UsbProtocolMsg());
    copy->SetMsgData(block, kept + length);
    put32(block + MsgSizeAt, static_cast<std::uint32_t>(kept));
    put64(block + UrbAt + Urb::TransferBuffer, kept - UrbAt);
    return copy;
}

void RequestThread::submit_request(std::unique_ptr<UsbProtocolMsg> record)
{
    const std::uint16_t function = get16(urbOf(*record) + Urb::Function);
    if (function != BulkOrInterruptTransfer && function != IsochTransfer)
        return;
    const bool iso = function == IsochTransfer;
    const bool in = get64(urbOf(*record) + Urb::TransferFlags) & TransferDirectionIn;
    int pipe = -1;
    try {
        pipe = m_device.get_pipe_from_handle(get64(urbOf(*record) + Urb::PipeHandle));
        if (in)
            record = withDataArea(std::move(record), iso);
        if (iso && !TransferChecks::buildIsoFrames(*record, get32(urbOf(*record) + Urb::TransferBufferLength),
                                                   record->IsoFrames()))
            throw ZyrUtilities::Exception("Invalid isochronous packets");
    } catch (const std::exception&) {
        answer_failed_transfer(m_device.get_channel(), &m_device, std::move(record), EIO);
        return;
    }
    // Filed before the driver sees it, so no completion can come first.
    UsbProtocolMsg* filed = m_device.get_resp_queue().add_entry(std::move(record));
    try {
        write(*filed, iso, in, pipe);
    } catch (const ZyrUtilities::SysException& e) {
        std::unique_ptr<UsbProtocolMsg> refused = m_device.get_resp_queue().remove_record(filed);
        if (refused)
            answer_failed_transfer(m_device.get_channel(), &m_device, std::move(refused), e.getErr());
    }
}

void RequestThread::write(UsbProtocolMsg& record, bool iso, bool in, int pipe)
{
    unsigned char* urb = urbOf(record);
    const int sequence = static_cast<int>(record.GetSequenceNum());
    const int length = static_cast<int>(get32(urb + Urb::TransferBufferLength));
    unsigned char* data = urb + get64(urb + Urb::TransferBuffer);
    Driver& driver = m_device.get_driver();
    if (!iso) {
        driver.write_bulk_msg_request(sequence, pipe, in ? 1 : 0, length, data);
        return;
    }
    const int startFrame = (get64(urb + Urb::TransferFlags) & TransferStartIsoAsap)
                               ? -1
                               : static_cast<int>(get32(urb + Urb::StartFrame));
    std::vector<UsbDriverIsoFrame>& frames = record.IsoFrames();
    driver.write_iso_msg_request(sequence, pipe, in ? 1 : 0, length, data, startFrame,
                                 static_cast<int>(frames.size()), frames.data());
}
