#include "ReceiverSessionIce.h"

#include "IceProxyBuilder.h"
#include "Logger.h"
#include "QtString.h"
#include "ReceiverSessionException.h"
#include "ReceiverSessionIceImpl.h"

#include <IceUtil/UUID.h>

namespace ZyrCore {

typedef IceUtil::RecMutex::Lock Lock;

ReceiverSessionIcePtr ReceiverSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                                 const Ice::ObjectAdapterPtr& adapter)
{
    ReceiverSessionIcePtr factory = new ReceiverSessionIce(communicator, adapter);
    factory->setServant(new ReceiverSessionIceImpl(factory));
    return factory;
}

ReceiverSessionIce::ReceiverSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter)
    : DeviceFactoryIce(communicator, adapter)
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
    const std::size_t hostEnd = colon == std::string::npos || colon < hostAt ? peerAddress.size() : colon;
    const std::string host = peerAddress.substr(hostAt, hostEnd - hostAt);
    const std::string port = hostEnd < peerAddress.size() ? peerAddress.substr(hostEnd + 1) : std::string();
    return ZyrUtilities::IceProxyBuilder::replaceHostAndPort(proxy, host, port);
}

void ReceiverSessionIce::createDeviceSession(const DeviceSessionIcePtr& device, const char* operation,
                                             const RemoteCreate& request, bool refusalIsExpected,
                                             const char* emptyAnswer)
{
    SessionIceIntfPrx peer;
    std::string peerAddress;
    {
        Lock lock(m_mutex);
        addDeviceSession(device);
        if (!m_isConnected)
            return;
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
                return;
            }
        }
        // Taken down while the sender made its half: nothing will pair with
        // that half now, so the sender is asked to destroy it.
        if (half)
            destroySendersHalf(sender, aimedAt(half, peerAddress));
        throw SessionException();
    } catch (const SessionAuthorizeException& e) {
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
    try {
        // Bounded as the create call was.
        const SessionIceIntfPrx session = SessionIceIntfPrx::uncheckedCast(
            half->ice_twoway()->ice_invocationTimeout(sender->ice_getInvocationTimeout()));
        sender->removeDeviceSession(session->getSessionId());
    } catch (const IceUtil::Exception&) {
        // A sender that cannot be told is left with its half.
    }
}

NullPhysicalDeviceSessionIcePtr ReceiverSessionIce::createPhysicalNullDevice()
{
    const NullPhysicalDeviceSessionIcePtr device =
        NullPhysicalDeviceSessionIce::create(m_communicator, adapterForDevices());
    createDeviceSession(device, "createPhysicalNullDevice",
                        [](const SenderSessionIceIntfPrx& sender) -> Ice::ObjectPrx {
                            return sender->createVirtualNullDevice();
                        });
    return device;
}

VirtualChannelSessionIntfPtr ReceiverSessionIce::createVirtualChannel(const std::string&)
{
    return VirtualChannelSessionIntfPtr();
}

VirtualChannelSessionIntfPtr ReceiverSessionIce::doCreateVirtualChannel(const VirtualChannelSessionIceIntfPrx&,
                                                                        const std::string&)
{
    return VirtualChannelSessionIntfPtr();
}

} // namespace ZyrCore
