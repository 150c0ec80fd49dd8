#include "WdmMsg.h"

#include "UsbWire.h"

#include <cstring>

using namespace UsbWire;

WdmMsg::~WdmMsg() = default;

void WdmMsg::FillMsgHdr(std::uint32_t size)
{
    WriteHeader(size, WdmMessage, m_sequenceNum);
    put32(GetMsgData() + WdmDeviceNumAt, m_deviceNum);
}

void WdmMsg::FillUrbHdr(std::uint16_t length, std::uint16_t function, std::uint64_t status)
{
    unsigned char* urb = GetMsgData() + UrbAt;
    put16(urb + Urb::Length, length);
    put16(urb + Urb::Function, function);
    put64(urb + Urb::Status, status);
}

unsigned char* WdmMsg::CreateReply(std::uint16_t urbLength, std::uint16_t function, std::uint64_t status,
                                   std::size_t trailing)
{
    const std::size_t size = UrbAt + urbLength + trailing;
    AllocateBlock(size);
    FillMsgHdr(static_cast<std::uint32_t>(size));
    FillUrbHdr(urbLength, function, status);
    return GetMsg();
}

int WdmMsg::CreateControlTransfer(std::uint32_t dataLength, const unsigned char* data, std::uint64_t transferFlags,
                                  std::uint64_t status)
{
    unsigned char* urb = CreateReply(Urb::ControlTransferSize, ControlTransfer, status, dataLength);
    put64(urb + Urb::PipeHandle, DefaultPipeHandle);
    put64(urb + Urb::TransferFlags, transferFlags);
    if (dataLength) {
        put64(urb + Urb::TransferBufferLength, dataLength);
        put64(urb + Urb::TransferBuffer, Urb::ControlTransferSize);
        std::memcpy(urb + Urb::ControlTransferSize, data, dataLength);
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
