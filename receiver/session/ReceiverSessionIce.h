#pragma once

#include "DeviceFactoryIce.h"
#include "NullPhysicalDeviceSessionIce.h"
#include "VirtualChannelSessionIntf.h"

#include <SenderSessionIceIntf.h>

#include <functional>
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

class ReceiverSessionIce;
typedef IceUtil::Handle<ReceiverSessionIce> ReceiverSessionIcePtr;

// The receiver's device factory of one link to a sender. The receiver session
// pairs it with the sender's factory (SenderSessionIceIntf) on every connect and
// reconnect; each device channel is then made here: the local device session is
// created and listed, and while the factories are paired the sender is asked for
// its half, whose proxy is aimed at the host and port of this factory's own
// connection, and the two halves are paired. It offers one device kind (9).
// Threads: the receiver session's threads and the sender's dispatch threads. A
// create holds the factory's session mutex throughout, but for the making of
// the local device session (before) and the sender's create call: a request of
// the sender on the factory's connection must not wait for the mutex while the
// reply to that call is queued behind it.
class ReceiverSessionIce : public DeviceFactoryIce
{
public:
    // The factory with its ReceiverSessionIceImpl servant in the servant slot.
    static ReceiverSessionIcePtr create(const Ice::CommunicatorPtr& communicator,
                                        const Ice::ObjectAdapterPtr& adapter);
    ~ReceiverSessionIce() override;

    // Asks the sender for the sender's half of a device channel.
    typedef std::function<Ice::ObjectPrx(const SenderSessionIceIntfPrx&)> RemoteCreate;

    // Lists device and, while paired with the sender's factory, asks the sender
    // for its half (request), aims the answer at this factory's connection
    // (getProxy), lists device as paired, gives it the factory's time-out and
    // pairs the two. A failure reaches the caller and leaves device listed,
    // unconnected (and listed as paired when the pairing itself failed). A
    // factory taken down while the sender made its half leaves nothing listed:
    // the sender is asked to remove that half (removeDeviceSession) and the
    // caller gets a SessionException. Ice
    // failures and the sender's refusal are logged as
    // "ReceiverSessionIce::<operation>() " with the exception; with
    // refusalIsExpected (USB) a SessionAuthorizeException is logged at DEBUG as
    // "ReceiverSessionIce::<operation>() USB session not authorized!" instead. An
    // empty answer is an IceUtil::NullHandleException, or, when emptyAnswer is
    // given, a ReceiverSessionException with that text and no log line.
    void createDeviceSession(const DeviceSessionIcePtr& device, const char* operation,
                             const RemoteCreate& request, bool refusalIsExpected = false,
                             const char* emptyAnswer = nullptr);

    // proxy with the host and port of this factory's connection to the sender in
    // every endpoint, whatever the sender wrote there. The caller holds the
    // factory's mutex.
    Ice::ObjectPrx getProxy(const Ice::ObjectPrx& proxy);

    NullPhysicalDeviceSessionIcePtr createPhysicalNullDevice();

    // The device channels, one new device session per call, made and paired
    // through createDeviceSession. Each is defined by the library of its channel
    // (receiver/channels/audio, input, usb, clipboard), so that this library does
    // not depend on the channels; a program that calls one links that library.
    // The speaker and microphone halves throw ReceiverSessionException when the
    // sender answers no device session; a sender's refusal of USB is logged at
    // DEBUG only.
    IceUtil::Handle<ZyrAudio::PhysicalAudioDeviceSessionIce> createPhysicalAudioDevice();
    IceUtil::Handle<ZyrAudio::VirtualAudioDeviceSessionIce> createVirtualMicDevice();
    IceUtil::Handle<ZyrKeybdMouse::X11KeybdMouseReceiverSessionIce> createKeybdMouseDevice();
    IceUtil::Handle<ZyrUsb::PhysicalUsbDeviceSessionIce> createPhysicalUsbDevice();
    IceUtil::Handle<ZyrClipboard::ClipboardDeviceSessionIce> createClipboardDevice();

    // Virtual channels are not made by this receiver: both answer no channel.
    VirtualChannelSessionIntfPtr createVirtualChannel(const std::string& channelType);
    VirtualChannelSessionIntfPtr doCreateVirtualChannel(const VirtualChannelSessionIceIntfPrx& channel,
                                                        const std::string& channelType);

    // The adapter a device session of this factory is served by: the factory's,
    // or none (each device creates its own) when the factory made its own.
    Ice::ObjectAdapterPtr adapterForDevices() const;

private:
    ReceiverSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter);

    // proxy with the host and port of the connection that peerAddress
    // describes (getProxy's rewrite, for an address read earlier).
    static Ice::ObjectPrx aimedAt(const Ice::ObjectPrx& proxy, const std::string& peerAddress);
    // Has the sender remove its half of a channel that will not be paired; a
    // sender that cannot be reached is left alone.
    static void destroySendersHalf(const SenderSessionIceIntfPrx& sender, const Ice::ObjectPrx& half);
};

} // namespace ZyrCore
