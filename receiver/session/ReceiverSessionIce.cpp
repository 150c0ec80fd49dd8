/*
 * Makes the receiver's half of each device channel and pairs it with the half the sender makes.
 * The device create methods pass createDeviceSession two functions, one building the local session
 * and one asking the sender for its counterpart, then cast the result back to the concrete type.
 * createDeviceSession lists the device under the mutex, calls the sender without it, then takes it
 * again to connect the halves if the device is still listed. The connection state, sender proxy
 * and peer address come from the base class and are read under that mutex.
 */
#include "ReceiverSessionIce.h"

#include "AudioModes.h"
#include "ClipboardDeviceSessionIce.h"
#include "IceProxyBuilder.h"
#include "Logger.h"
#include "PhysicalAudioDeviceSessionIce.h"
#include "PhysicalUsbDeviceSessionIce.h"
#include "QtString.h"
#include "ReceiverSessionException.h"
#include "ReceiverSessionIceImpl.h"
#include "VirtualAudioDeviceSessionIce.h"
#include "X11KeybdMouseReceiverSessionIce.h"

#include <IceUtil/UUID.h>

namespace ZyrCore {

// The mutex is recursive, and createDeviceSession relies on that: adapterForDevices locks it again
// while it is already held.
typedef IceUtil::RecMutex::Lock Lock;

ReceiverSessionIntf::~ReceiverSessionIntf() = default;

ReceiverSessionIcePtr ReceiverSessionIce::create(Receiver::IReceiverSession& session,
                                                 const Ice::CommunicatorPtr& communicator,
                                                 const Ice::ObjectAdapterPtr& adapter)
{
    // The factory sits in a handle before the servant is built, because the servant's constructor
    // takes a counted handle. Doing this inside the factory's own constructor could drop the count
    // to zero and delete it half built.
    ReceiverSessionIcePtr factory = new ReceiverSessionIce(session, communicator, adapter);
    factory->setServant(new ReceiverSessionIceImpl(factory));
    return factory;
}

ReceiverSessionIce::ReceiverSessionIce(Receiver::IReceiverSession& session, const Ice::CommunicatorPtr& communicator,
                                       const Ice::ObjectAdapterPtr& adapter)
    : DeviceFactoryIce(communicator, adapter), m_receiverSession(session)
{
    addSupportedDeviceType(DeviceSessionIntf::DeviceKind9);
}

ReceiverSessionIce::~ReceiverSessionIce() = default;

Ice::ObjectAdapterPtr ReceiverSessionIce::adapterForDevices() const
{
    Lock lock(m_mutex);
    return m_ownsAdapter ? Ice::ObjectAdapterPtr() : m_adapter;
}

Ice::ObjectPrx ReceiverSessionIce::getProxy(const Ice::ObjectPrx& proxy)
{
    return aimedAt(proxy, m_peerAddress);
}

Ice::ObjectPrx ReceiverSessionIce::aimedAt(const Ice::ObjectPrx& proxy, const std::string& peerAddress)
{
    // The peer address is the description of the factory's connection; its
    // remote part reads "remote address = " host ":" port.
    static const std::string remote = "remote address = ";
    const std::size_t remoteAt = peerAddress.rfind(remote);
    const std::size_t hostAt = remoteAt == std::string::npos ? 0 : remoteAt + remote.size();
    const std::size_t colon = peerAddress.rfind(':');
    // A colon before the host belongs to earlier text, such as a local address, so it is ignored;
    // the host then runs to the end and the port stays empty.
    const std::size_t hostEnd = colon == std::string::npos || colon < hostAt ? peerAddress.size() : colon;
    const std::string host = peerAddress.substr(hostAt, hostEnd - hostAt);
    const std::string port = hostEnd < peerAddress.size() ? peerAddress.substr(hostEnd + 1) : std::string();
    return ZyrUtilities::IceProxyBuilder::replaceHostAndPort(proxy, host, port);
}

DeviceSessionIcePtr ReceiverSessionIce::createDeviceSession(const LocalCreate& make, const char* operation,
                                                            const RemoteCreate& request, bool refusalIsExpected,
                                                            const char* emptyAnswer)
{
    DeviceSessionIcePtr device;
    SessionIceIntfPrx peer;
    std::string peerAddress;
    {
        Lock lock(m_mutex);
        // The device is listed before the sender is asked, so a takedown during that call can
        // unlist it, which the later isListed check detects.
        device = make(m_communicator, adapterForDevices());
        addDeviceSession(device);
        if (!m_isConnected)
            return device;
        // Copied because the members may change once the mutex is released; the address copy stays
        // with the connection whose sender proxy was taken.
        peer = m_remoteTwowayPrx;
        peerAddress = m_peerAddress;
    }
    try {
        const SenderSessionIceIntfPrx sender = SenderSessionIceIntfPrx::uncheckedCast(peer);
        if (!sender)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // The sender's create call runs without the factory's mutex: with the
        // mutex held, a call of the sender to this factory while it makes the
        // device (its connection's calls are dispatched one at a time, replies
        // included) would hold up the reply until the call timed out.
        const Ice::ObjectPrx half = request(sender);
        if (!half && emptyAnswer)
            throw ReceiverSessionException(emptyAnswer);
        {
            Lock lock(m_mutex);
            if (isListed(device)) {
                const SessionIceIntfPrx aimed = SessionIceIntfPrx::uncheckedCast(getProxy(half));
                addPairedDeviceSession(device);
                device->setTimeout(m_timeout);
                device->connect(aimed, adapterForDevices(), "", IceUtil::generateUUID(), IceUtil::generateUUID());
                return device;
            }
        }
        // Taken down while the sender made its half: nothing will pair with
        // that half now, so the sender is asked to destroy it.
        if (half)
            destroySendersHalf(sender, aimedAt(half, peerAddress));
        // Reaches the caller even when the sender could not be told, since destroySendersHalf
        // swallows Ice failures.
        throw SessionException();
    } catch (const SessionAuthorizeException& e) {
        // The flag affects the log line only; the caller gets the exception either way.
        if (refusalIsExpected)
            ZLOG_DEBUG("ReceiverSessionIce::" << ZyrUtilities::utf8(operation) << "() USB session not authorized!");
        else
            ZLOG_ERROR("ReceiverSessionIce::" << ZyrUtilities::utf8(operation) << "() " << e);
        throw;
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReceiverSessionIce::" << ZyrUtilities::utf8(operation) << "() " << e);
        throw;
    }
}

void ReceiverSessionIce::destroySendersHalf(const SenderSessionIceIntfPrx& sender, const Ice::ObjectPrx& half)
{
    // Takes two calls: the half is asked for its session id, which needs a two-way proxy for the
    // reply, then the sender's factory removes the session by that id.
    try {
        // Bounded as the create call was.
        const SessionIceIntfPrx session = SessionIceIntfPrx::uncheckedCast(
            half->ice_twoway()->ice_invocationTimeout(sender->ice_getInvocationTimeout()));
        sender->removeDeviceSession(session->getSessionId());
    } catch (const IceUtil::Exception&) {
        // A sender that cannot be told is left with its half.
    }
}

// The device channels: the local session of each kind, the sender's create
// operation of its half, and the text of a sender that answers none.

NullPhysicalDeviceSessionIcePtr ReceiverSessionIce::createPhysicalNullDevice()
{
    // The cast only restores the concrete type: the handle refers to the same object that the
    // first function made.
    return NullPhysicalDeviceSessionIcePtr::dynamicCast(createDeviceSession(
        [](const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter) -> DeviceSessionIcePtr {
            return NullPhysicalDeviceSessionIce::create(communicator, adapter);
        },
        "createPhysicalNullDevice",
        [](const SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx { return sender->createVirtualNullDevice(); }));
}

ZyrAudio::PhysicalAudioDeviceSessionIcePtr ReceiverSessionIce::createPhysicalAudioDevice()
{
    // A physical device here, opened with PlayDefault, pairs with a virtual one at the sender.
    return ZyrAudio::PhysicalAudioDeviceSessionIcePtr::dynamicCast(createDeviceSession(
        [](const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter) -> DeviceSessionIcePtr {
            return ZyrAudio::PhysicalAudioDeviceSessionIce::create(communicator, adapter, ZyrAudio::PlayDefault);
        },
        "createPhysicalAudioDevice",
        [](const SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx { return sender->createVirtualAudioDevice(); },
        false, "unable to create virtual audio device"));
}

ZyrAudio::VirtualAudioDeviceSessionIcePtr ReceiverSessionIce::createVirtualMicDevice()
{
    // The roles turn round for the microphone: the virtual device, in RecordModeDefault, is here
    // and the physical one at the sender. Log lines for this channel carry the name
    // createVirtualAudioDevice.
    return ZyrAudio::VirtualAudioDeviceSessionIcePtr::dynamicCast(createDeviceSession(
        [](const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter) -> DeviceSessionIcePtr {
            return ZyrAudio::VirtualAudioDeviceSessionIce::create(communicator, adapter,
                                                                  ZyrAudio::RecordModeDefault);
        },
        "createVirtualAudioDevice",
        [](const SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx { return sender->createPhysicalMicDevice(); },
        false, "unable to create remote mic device"));
}

ZyrKeybdMouse::X11KeybdMouseReceiverSessionIcePtr ReceiverSessionIce::createKeybdMouseDevice()
{
    // No text is given for an empty answer, so one is not reported as a ReceiverSessionException
    // here.
    return ZyrKeybdMouse::X11KeybdMouseReceiverSessionIcePtr::dynamicCast(createDeviceSession(
        [](const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter) -> DeviceSessionIcePtr {
            return ZyrKeybdMouse::X11KeybdMouseReceiverSessionIce::create(communicator, adapter);
        },
        "createKeybdMouseDevice",
        [](const SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx { return sender->createKeybdMouseDevice(); }));
}

ZyrUsb::PhysicalUsbDeviceSessionIcePtr ReceiverSessionIce::createPhysicalUsbDevice()
{
    // The true argument marks a refusal as ordinary for USB, so it does not show as an error in
    // the log; the caller must still handle the exception.
    return ZyrUsb::PhysicalUsbDeviceSessionIcePtr::dynamicCast(createDeviceSession(
        [](const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter) -> DeviceSessionIcePtr {
            return ZyrUsb::PhysicalUsbDeviceSessionIce::create(communicator, adapter);
        },
        "createPhysicalUsbDevice",
        [](const SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx { return sender->createVirtualUsbDevice(); },
        true));
}

ZyrClipboard::ClipboardDeviceSessionIcePtr ReceiverSessionIce::createClipboardDevice()
{
    // Keeps the defaults of createDeviceSession, so a refusal by the sender is logged as an error.
    return ZyrClipboard::ClipboardDeviceSessionIcePtr::dynamicCast(createDeviceSession(
        [](const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter) -> DeviceSessionIcePtr {
            return ZyrClipboard::ClipboardDeviceSessionIce::create(communicator, adapter);
        },
        "createClipboardDevice",
        [](const SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx { return sender->createClipboardDevice(); }));
}

VirtualChannelSessionIntfPtr ReceiverSessionIce::createVirtualChannel(const std::string&)
{
    return VirtualChannelSessionIntfPtr();
}

VirtualChannelSessionIntfPtr ReceiverSessionIce::doCreateVirtualChannel(const VirtualChannelSessionIceIntfPrx&,
                                                                        const std::string&)
{
    // The offered proxy is neither stored nor called.
    return VirtualChannelSessionIntfPtr();
}

} // namespace ZyrCore
