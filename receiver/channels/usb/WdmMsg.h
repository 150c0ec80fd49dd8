#pragma once

#include "UsbProtocolMsg.h"

#include <cstdint>

// A WDM message (type 3): the header, the device number and one URB. Its
// readers read the held block; its builders make the control-transfer form of a
// reply (and throw std::bad_alloc when the block cannot be allocated).
class WdmMsg final : public UsbProtocolMsg
{
public:
    WdmMsg(std::uint32_t sequenceNum, std::uint32_t deviceNum) : m_sequenceNum(sequenceNum), m_deviceNum(deviceNum)
    {
    }
    ~WdmMsg() override;

    // Writes MsgSize, version 1, type 3, the sequence and device numbers.
    void FillMsgHdr(std::uint32_t size);
    // Writes the URB's Length, Function and Status.
    void FillUrbHdr(std::uint16_t length, std::uint16_t function, std::uint64_t status);
    // A new message of a URB of urbLength bytes with that function and status,
    // every other byte zero. Returns the URB.
    unsigned char* CreateReply(std::uint16_t urbLength, std::uint16_t function, std::uint64_t status,
                               std::size_t trailing = 0);
    // A new control-transfer message of 168 + dataLength bytes, the data copied
    // right after the URB; the setup packet is left zero. Returns 0.
    int CreateControlTransfer(std::uint32_t dataLength, const unsigned char* data, std::uint64_t transferFlags,
                              std::uint64_t status);

    unsigned char* GetHdr() const { return GetMsgData(); }
    unsigned char* GetMsg() const;
    std::uint32_t GetDeviceNum() const;

private:
    std::uint32_t m_sequenceNum;
    std::uint32_t m_deviceNum;
};
