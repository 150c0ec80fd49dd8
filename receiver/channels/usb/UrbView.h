#pragma once

#include "UsbProtocolMsg.h"
#include "UsbWire.h"

#include <cstdint>

// Reads and writes the URB of a WDM message at URB offsets. A read of a field
// that the message does not hold gives 0; writers are only used on fields the
// caller checked with has().
class UrbView final
{
public:
    explicit UrbView(UsbProtocolMsg& message) : m_message(message) {}

    bool has(std::uint64_t offset, std::uint64_t length) const { return m_message.HoldsInUrb(offset, length); }
    unsigned char* at(std::size_t offset) const { return m_message.GetMsgData() + UsbWire::UrbAt + offset; }

    std::uint8_t u8(std::size_t offset) const { return has(offset, 1) ? *at(offset) : 0; }
    std::uint16_t u16(std::size_t offset) const { return has(offset, 2) ? UsbWire::get16(at(offset)) : 0; }
    std::uint32_t u32(std::size_t offset) const { return has(offset, 4) ? UsbWire::get32(at(offset)) : 0; }
    std::uint64_t u64(std::size_t offset) const { return has(offset, 8) ? UsbWire::get64(at(offset)) : 0; }

    std::uint16_t function() const { return u16(UsbWire::Urb::Function); }
    bool isIn() const { return u64(UsbWire::Urb::TransferFlags) & UsbWire::TransferDirectionIn; }
    // The low four bytes of TransferBufferLength, as the signed number a length is read as.
    std::int32_t length() const { return static_cast<std::int32_t>(u32(UsbWire::Urb::TransferBufferLength)); }

    std::uint32_t sequenceNum() const { return m_message.GetSequenceNum(); }
    std::uint32_t deviceNum() const
    {
        return m_message.Holds(UsbWire::WdmDeviceNumAt, 4)
                   ? UsbWire::get32(m_message.GetMsgData() + UsbWire::WdmDeviceNumAt)
                   : 0;
    }
    UsbProtocolMsg& message() const { return m_message; }

private:
    UsbProtocolMsg& m_message;
};
