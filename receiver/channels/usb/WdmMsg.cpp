/*
 * Builds control-transfer replies in a zero-filled block and finds the URB and device number in a
 * held one. FillMsgHdr and FillUrbHdr write straight into the held block, so a block of sufficient
 * size must be in place before either is called; CreateControlTransfer therefore allocates first.
 */
#include "WdmMsg.h"

#include "UsbWire.h"

#include <cstring>
#include <stdexcept>

using namespace UsbWire;

WdmMsg::~WdmMsg() = default;

void WdmMsg::FillMsgHdr(std::uint32_t size)
{
    WriteHeader(size, WdmMessage, m_sequenceNum);
    put32(GetMsgData() + WdmDeviceNumAt, m_deviceNum);
}

void WdmMsg::FillUrbHdr(unsigned short length, unsigned short function, long status)
{
    unsigned char* urb = GetMsgData() + UrbAt;
    put16(urb + Urb::Length, length);
    put16(urb + Urb::Function, function);
    put64(urb + Urb::Status, static_cast<std::uint64_t>(status));
}

int WdmMsg::CreateControlTransfer(int dataLength, char* data, unsigned long transferFlags, long status)
{
    if (dataLength < 0 || (dataLength > 0 && !data))
        throw std::invalid_argument("WdmMsg::CreateControlTransfer: invalid data");
    const std::size_t length = static_cast<std::size_t>(dataLength);
    const std::size_t size = ControlReplySize + length;
    AllocateBlock(size);
    FillMsgHdr(static_cast<std::uint32_t>(size));
    // The URB's Length covers its 148 bytes but not the data behind them; MsgSize covers both, so
    // 18 data bytes give 186.
    FillUrbHdr(Urb::ControlTransferSize, ControlTransfer, status);
    unsigned char* urb = GetMsg();
    put64(urb + Urb::PipeHandle, DefaultPipeHandle);
    put64(urb + Urb::TransferFlags, transferFlags);
    if (length) {
        put64(urb + Urb::TransferBufferLength, length);
        // The buffer field holds an offset from the URB's first byte, here 148, where the data is
        // copied.
        put64(urb + Urb::TransferBuffer, Urb::ControlTransferSize);
        std::memcpy(urb + Urb::ControlTransferSize, data, length);
    }
    return 0;
}

unsigned char* WdmMsg::GetMsg() const
{
    return GetMsgData() ? GetMsgData() + UrbAt : nullptr;
}

std::uint32_t WdmMsg::GetDeviceNum() const
{
    return Holds(WdmDeviceNumAt, 4) ? get32(GetMsgData() + WdmDeviceNumAt) : 0;
}
