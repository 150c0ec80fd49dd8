/*
 * Builds the receiver's device sessions and pairs each with the half the sender creates on
 * request. A device is listed first, then the sender is asked over the two-way proxy, and the
 * proxy it returns is re-aimed at the host and port already reached before the device connects to
 * it. The factory's mutex is released around the remote calls, so the list is checked again before
 * the device counts as paired.
 */
#include "ReceiverSessionIce.h"

#include "IceProxyBuilder.h"
#include "Logger.h"
#include "QtString.h"
#include "ReceiverSessionException.h"
#include "ReceiverSessionIceImpl.h"

#include <IceUtil/UUID.h>

#include <algorithm>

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

// Null when the factory owns its adapter: removeAdapter() shuts that one down along with the
// factory's connection, so a device then creates and owns one itself. An adapter the factory was
// given is shared with its devices.
Ice::ObjectAdapterPtr ReceiverSessionIce::adapterForDevices() const
{
    Lock lock(m_mutex);
    return m_ownsAdapter ? Ice::ObjectAdapterPtr() : m_adapter;
}

void ReceiverSessionIce::createDeviceSession(const DeviceSessionIcePtr& device, const char* operation,
                                             const RemoteCreate& request, bool refusalIsExpected,
                                             const char* emptyAnswer)
{
    SenderSessionIceIntfPrx sender;
    Ice::ConnectionPtr connection;
    int timeout = -1;
    {
        Lock lock(m_mutex);
        addDeviceSession(device);
        // Without a sender the device stays listed but unpaired, and the caller still gets it
        // back.
        if (!m_isConnected)
            return;
        sender = SenderSessionIceIntfPrx::uncheckedCast(m_remoteTwowayPrx);
        connection = m_remoteOnewayPrx->ice_getConnection();
        timeout = m_timeout;
    }
    // The remote calls run without the factory's mutex: a request of the sender
    // that waits for it would hold up the reply on the factory's connection.
    try {
        const Ice::ObjectPrx half = request(sender);
        // A null half is reported with the emptyAnswer text if there is one; otherwise it becomes
        // a NullHandleException, handled below.
        if (!half && emptyAnswer) {
            forgetDeviceSession(device);
            device->destroy();
            throw ReceiverSessionException(emptyAnswer);
        }
        if (!half)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // The sender's endpoints may name an address this receiver cannot reach:
        // use the host and port this factory's own connection reached.
        const Ice::ObjectPrx aimed = ZyrUtilities::IceProxyBuilder::replaceHostAndPort(
            half, ZyrUtilities::IceProxyBuilder::getRemoteIpAddressFromConnection(connection),
            std::to_string(ZyrUtilities::IceProxyBuilder::getRemotePortFromConnection(connection)));
        // Must precede connect(), which builds its proxies with the timeout in force at that
        // moment.
        device->setTimeout(timeout);
        // The endpoints can stay empty: connect() registers the servant with a connection at hand,
        // and registerServant() sets an adapter's endpoints only when there is none.
        device->connect(SessionIceIntfPrx::uncheckedCast(aimed), adapterForDevices(), "", IceUtil::generateUUID(),
                        IceUtil::generateUUID());
        Lock lock(m_mutex);
        // The device may have left the list while the mutex was free. This check and
        // addPairedDeviceSession() share one lock, so its answer still holds when the device is
        // added.
        const bool stillListed =
            std::find_if(m_deviceSessions.begin(), m_deviceSessions.end(), [&device](const DeviceSessionIntfPtr& s) {
                return s.get() == static_cast<DeviceSessionIntf*>(device.get());
            }) != m_deviceSessions.end();
        if (!stillListed)
            throw SessionException(); // taken down while it was being paired
        addPairedDeviceSession(device);
    } catch (const SessionAuthorizeException& e) {
        if (refusalIsExpected)
            ZLOG_DEBUG("ReceiverSessionIce::" << ZyrUtilities::utf8(operation) << "(): session not authorized " << e);
        else
            ZLOG_ERROR("ReceiverSessionIce::" << ZyrUtilities::utf8(operation) << "(): " << e);
        // Unwinding has released the lock taken in the try block, so destroy() does not run under
        // it.
        forgetDeviceSession(device);
        device->destroy();
        throw;
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReceiverSessionIce::" << ZyrUtilities::utf8(operation) << "(): " << e);
        forgetDeviceSession(device);
        device->destroy();
        throw;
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

// The answer is a null handle whatever the name, so a caller must test it before use.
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
