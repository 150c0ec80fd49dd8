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
    // Writes the URB's Length, Function and Status (8 bytes) into the held block.
    void FillUrbHdr(unsigned short length, unsigned short function, long status);
    // A new control-transfer message of 168 + dataLength bytes, the dataLength
    // bytes of data copied right after the URB; the setup packet is left zero.
    // Returns 0. Throws std::invalid_argument for a negative dataLength, or for
    // data missing where dataLength asks for bytes.
    int CreateControlTransfer(int dataLength, char* data, unsigned long transferFlags, long status);

    unsigned char* GetHdr() const { return GetMsgData(); }
    unsigned char* GetMsg() const;
    std::uint32_t GetDeviceNum() const;

private:
    std::uint32_t m_sequenceNum;
    std::uint32_t m_deviceNum;
};
