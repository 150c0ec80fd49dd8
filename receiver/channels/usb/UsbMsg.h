#pragma once

#include "UsbProtocolMsg.h"
#include "UsbWire.h"

#include <cstdint>

// A USB message (type 4): the header, the device number and a body. The
// receiver builds none and ignores those it receives; readers only.
class UsbMsg final : public UsbProtocolMsg
{
public:
    unsigned char* GetHdr() const { return GetMsgData(); }
    unsigned char* GetMsg() const { return GetMsgData() ? GetMsgData() + UsbWire::UrbAt : nullptr; }
    std::uint32_t GetDeviceNum() const
    {
        return Holds(UsbWire::WdmDeviceNumAt, 4) ? UsbWire::get32(GetMsgData() + UsbWire::WdmDeviceNumAt) : 0;
    }
};
