/*
 * Builds the notices that tell the sender of a device's arrival or removal. Each builder allocates
 * the block, writes the header, then fills the fields both notices share and adds the one field
 * that only its own form has. Allocation has to come first, as the fields are written straight
 * into the block.
 */
#include "ControlMsg.h"

#include "UsbWire.h"

using namespace UsbWire;

ControlMsg::~ControlMsg() = default;

void ControlMsg::FillMsgHdr(std::uint32_t size)
{
    WriteHeader(size, ControlMessage, m_sequenceNum);
}

void ControlMsg::FillNotice(std::uint32_t code, std::uint16_t vendorId, std::uint16_t productId,
                            std::uint32_t deviceNum, std::uint32_t event)
{
    unsigned char* block = GetMsgData();
    put32(block + ControlCodeAt, code);
    put32(block + EventAt, event);
    put32(block + ConnectDeviceNumAt, deviceNum);
    put16(block + VendorIdAt, vendorId);
    put16(block + ProductIdAt, productId);
}

int ControlMsg::CreateConnectMsg(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t deviceNum,
                                 std::uint32_t event)
{
    unsigned char* block = AllocateBlock(ConnectSize);
    FillMsgHdr(ConnectSize);
    put16(block + ControlLengthAt, ConnectControlLength);
    FillNotice(Connect, vendorId, productId, deviceNum, event);
    return 0;
}

int ControlMsg::CreateConnectMsgEx(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t deviceNum,
                                   std::uint32_t event, std::uint32_t flags)
{
    unsigned char* block = AllocateBlock(ConnectExSize);
    FillMsgHdr(ConnectExSize);
    FillNotice(ConnectEx, vendorId, productId, deviceNum, event);
    // Only the two low bits travel: flags of 7 are sent as 3, and flags of 4 as 0.
    put16(block + DeviceFlagsAt, static_cast<std::uint16_t>(flags & 3u));
    return 0;
}

unsigned char* ControlMsg::GetMsg() const
{
    // Skips the header to reach the body; without a block the result stays null instead of
    // becoming a small bogus address.
    return GetMsgData() ? GetMsgData() + HeaderSize : nullptr;
}
