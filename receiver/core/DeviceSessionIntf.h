#pragma once

#include "SessionIntf.h"

namespace ZyrCore {

// A session that carries one device channel (keyboard and mouse, audio,
// microphone, clipboard, USB, the null device). Adds no operation to SessionIntf.
class DeviceSessionIntf : public virtual SessionIntf
{
public:
    // The local device kinds. Their wire values differ (see DeviceFactoryIceImpl):
    // kind 9 is the one the receiver's device factory offers.
    enum DeviceType {
        DeviceKind0,
        DeviceKind1,
        DeviceKind2,
        DeviceKind3,
        DeviceKind4,
        DeviceKind5,
        DeviceKind6,
        DeviceKind7,
        DeviceKind8,
        DeviceKind9,
        DeviceKind10,
        DeviceKind11
    };

    ~DeviceSessionIntf() override;
};

typedef IceUtil::Handle<DeviceSessionIntf> DeviceSessionIntfPtr;

} // namespace ZyrCore
