#pragma once

#include "DeviceFactoryIce.h"
#include "ReceiverSessionIntf.h"

#include <SenderSessionIceIntf.h>

#include <functional>
#include <string>

namespace Receiver {
class IReceiverSession;
}

namespace ZyrCore {

class ReceiverSessionIce;
typedef IceUtil::Handle<ReceiverSessionIce> ReceiverSessionIcePtr;

// The receiver's device factory of one link to a sender. The receiver session
// pairs it with the sender's factory (SenderSessionIceIntf) on every connect and
// reconnect; each device channel is then made here: the local device session is
// created and listed, and while the factory is paired with the sender's, the
// sender is asked for its half, whose proxy is aimed at the host and port of
// this factory's own connection, and the two halves are paired. It offers one
// device kind (9).
// Threads: the receiver session's threads and the sender's dispatch threads. A
// create holds the factory's session mutex throughout but for the sender's
// create call: a request of the sender on the factory's connection must not
// wait for the mutex while the reply to that call is queued behind it.
class ReceiverSessionIce : public virtual ReceiverSessionIntf, public DeviceFactoryIce
{
public:
    // The factory of session with its ReceiverSessionIceImpl servant in the
    // servant slot; not paired, the servant not yet on any adapter.
    static ReceiverSessionIcePtr create(Receiver::IReceiverSession& session,
                                        const Ice::CommunicatorPtr& communicator,
                                        const Ice::ObjectAdapterPtr& adapter);
    ~ReceiverSessionIce() override;

    // proxy with the host and port of this factory's connection to the sender in
    // every endpoint, whatever the sender wrote there. The caller holds the
    // factory's mutex.
    Ice::ObjectPrx getProxy(const Ice::ObjectPrx& proxy);

    // The device channels, one new device session per call, made and paired
    // through one common pairing. The speaker and microphone halves throw
    // ReceiverSessionException when the sender answers no device session; a
    // sender's refusal of USB is logged at DEBUG only.
    NullPhysicalDeviceSessionIcePtr createPhysicalNullDevice() override;
    IceUtil::Handle<ZyrAudio::PhysicalAudioDeviceSessionIce> createPhysicalAudioDevice() override;
    IceUtil::Handle<ZyrAudio::VirtualAudioDeviceSessionIce> createVirtualMicDevice() override;
    IceUtil::Handle<ZyrKeybdMouse::X11KeybdMouseReceiverSessionIce> createKeybdMouseDevice() override;
    IceUtil::Handle<ZyrUsb::PhysicalUsbDeviceSessionIce> createPhysicalUsbDevice() override;
    IceUtil::Handle<ZyrClipboard::ClipboardDeviceSessionIce> createClipboardDevice() override;

    // Virtual channels are not made by this receiver: both answer no channel.
    VirtualChannelSessionIntfPtr createVirtualChannel(const std::string& channelType) override;
    VirtualChannelSessionIntfPtr doCreateVirtualChannel(const VirtualChannelSessionIceIntfPrx& channel,
                                                        const std::string& channelType) override;

private:
    ReceiverSessionIce(Receiver::IReceiverSession& session, const Ice::CommunicatorPtr& communicator,
                       const Ice::ObjectAdapterPtr& adapter);

    // Makes a local device session with the factory's communicator and the
    // adapter for its devices.
    typedef std::function<DeviceSessionIcePtr(const Ice::CommunicatorPtr&, const Ice::ObjectAdapterPtr&)> LocalCreate;
    // Asks the sender for the sender's half of a device channel.
    typedef std::function<Ice::ObjectPrx(const SenderSessionIceIntfPrx&)> RemoteCreate;

    // Under the factory's mutex makes the device (make) and lists it, and,
    // while paired with the sender's factory, asks the sender for its half
    // (request, without the mutex), aims the answer at this factory's connection
    // (getProxy), lists the device as paired, gives it the factory's time-out
    // and pairs the two. Returns the device. A failure reaches the caller and
    // leaves the device listed, unconnected (and listed as paired when the
    // pairing itself failed). A factory taken down while the sender made its
    // half leaves nothing listed: the sender is asked to remove that half
    // (removeDeviceSession) and the caller gets a SessionException. Ice
    // failures and the sender's refusal are logged as
    // "ReceiverSessionIce::<operation>() " with the exception; with
    // refusalIsExpected (USB) a SessionAuthorizeException is logged at DEBUG as
    // "ReceiverSessionIce::<operation>() USB session not authorized!" instead. An
    // empty answer is an IceUtil::NullHandleException, or, when emptyAnswer is
    // given, a ReceiverSessionException with that text and no log line.
    DeviceSessionIcePtr createDeviceSession(const LocalCreate& make, const char* operation,
                                            const RemoteCreate& request, bool refusalIsExpected = false,
                                            const char* emptyAnswer = nullptr);

    // The adapter a device session of this factory is served by: the factory's,
    // or none (each device creates its own) when the factory made its own.
    Ice::ObjectAdapterPtr adapterForDevices() const;

    // proxy with the host and port of the connection that peerAddress
    // describes (getProxy's rewrite, for an address read earlier).
    static Ice::ObjectPrx aimedAt(const Ice::ObjectPrx& proxy, const std::string& peerAddress);
    // Has the sender remove its half of a channel that will not be paired; a
    // sender that cannot be reached is left alone.
    static void destroySendersHalf(const SenderSessionIceIntfPrx& sender, const Ice::ObjectPrx& half);

    // The session the factory belongs to; not called.
    [[maybe_unused]] Receiver::IReceiverSession& m_receiverSession;
};

} // namespace ZyrCore
