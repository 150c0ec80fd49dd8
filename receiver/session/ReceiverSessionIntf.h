#pragma once

#include "DeviceFactoryIntf.h"
#include "NullPhysicalDeviceSessionIce.h"
#include "VirtualChannelSessionIntf.h"

#include <VirtualChannelSessionIceIntf.h>

#include <string>

namespace ZyrAudio {
class PhysicalAudioDeviceSessionIce;
class VirtualAudioDeviceSessionIce;
} // namespace ZyrAudio
namespace ZyrKeybdMouse {
class X11KeybdMouseReceiverSessionIce;
}
namespace ZyrUsb {
class PhysicalUsbDeviceSessionIce;
}
namespace ZyrClipboard {
class ClipboardDeviceSessionIce;
}

namespace ZyrCore {

// The receiver's device factory as the receiver sees it: one create operation
// per device channel, each a new local device session (paired with the
// sender's half while the factory is paired with the sender's factory), and
// the virtual channels, which this receiver never makes.
// Threads: any; the factory serialises its creates. Reference counted.
class ReceiverSessionIntf : public virtual DeviceFactoryIntf
{
public:
    ~ReceiverSessionIntf() override;

    virtual NullPhysicalDeviceSessionIcePtr createPhysicalNullDevice() = 0;
    virtual IceUtil::Handle<ZyrAudio::PhysicalAudioDeviceSessionIce> createPhysicalAudioDevice() = 0;
    virtual IceUtil::Handle<ZyrAudio::VirtualAudioDeviceSessionIce> createVirtualMicDevice() = 0;
    virtual IceUtil::Handle<ZyrKeybdMouse::X11KeybdMouseReceiverSessionIce> createKeybdMouseDevice() = 0;
    virtual IceUtil::Handle<ZyrUsb::PhysicalUsbDeviceSessionIce> createPhysicalUsbDevice() = 0;
    virtual IceUtil::Handle<ZyrClipboard::ClipboardDeviceSessionIce> createClipboardDevice() = 0;
    virtual VirtualChannelSessionIntfPtr createVirtualChannel(const std::string& channelType) = 0;
    virtual VirtualChannelSessionIntfPtr doCreateVirtualChannel(const VirtualChannelSessionIceIntfPrx& channel,
                                                                const std::string& channelType) = 0;
};

typedef IceUtil::Handle<ReceiverSessionIntf> ReceiverSessionIntfPtr;

} // namespace ZyrCore
