#pragma once

#include "UsbProtocolMsg.h"

#include <cstdint>

// A control message (type 2): the connect and connect-ex notices that announce
// a device's arrival and removal to the sender, and the sender's cancel and
// disable-device messages. Builders are called on an empty message and throw
// std::bad_alloc when the block cannot be allocated.
class ControlMsg final : public UsbProtocolMsg
{
public:
    explicit ControlMsg(std::uint32_t sequenceNum) : m_sequenceNum(sequenceNum) {}
    ~ControlMsg() override;

    // Writes the header of the held block: MsgSize, version 1, type 2, sequence number.
    void FillMsgHdr(std::uint32_t size);
    // The 54-byte connect notice; returns 0.
    int CreateConnectMsg(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t deviceNum,
                         std::uint32_t event);
    // The 38-byte connect-ex notice, carrying bits 0 and 1 of flags; returns 0.
    int CreateConnectMsgEx(std::uint16_t vendorId, std::uint16_t productId, std::uint32_t deviceNum,
                           std::uint32_t event, std::uint32_t flags);

    unsigned char* GetHdr() const { return GetMsgData(); }
    unsigned char* GetMsg() const;

private:
    void FillNotice(std::uint32_t code, std::uint16_t vendorId, std::uint16_t productId, std::uint32_t deviceNum,
                    std::uint32_t event);

    std::uint32_t m_sequenceNum;
};
