#include "ReceiverSessionIce.h"

#include "IceProxyBuilder.h"
#include "Logger.h"
#include "QtString.h"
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

void ReceiverSessionIce::createDeviceSession(const DeviceSessionIcePtr& device, const char* operation,
                                             const RemoteCreate& request, bool refusalIsExpected)
{
    Lock lock(m_mutex);
    addDeviceSession(device);
    try {
        if (!m_isConnected)
            return;
        const SenderSessionIceIntfPrx sender = SenderSessionIceIntfPrx::uncheckedCast(m_remoteTwowayPrx);
        const Ice::ObjectPrx half = request(sender);
        if (!half)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // The sender's endpoints may name an address this receiver cannot reach:
        // use the host and port this factory's own connection reached.
        const Ice::ConnectionPtr connection = m_remoteOnewayPrx->ice_getConnection();
        const Ice::ObjectPrx aimed = ZyrUtilities::IceProxyBuilder::replaceHostAndPort(
            half, ZyrUtilities::IceProxyBuilder::getRemoteIpAddressFromConnection(connection),
            std::to_string(ZyrUtilities::IceProxyBuilder::getRemotePortFromConnection(connection)));
        addPairedDeviceSession(device);
        device->setTimeout(m_timeout);
        device->connect(SessionIceIntfPrx::uncheckedCast(aimed), adapterForDevices(), "", IceUtil::generateUUID(),
                        IceUtil::generateUUID());
    } catch (const SessionAuthorizeException& e) {
        if (refusalIsExpected)
            ZLOG_DEBUG("ReceiverSessionIce::" << ZyrUtilities::utf8(operation) << "(): session not authorized " << e);
        else
            ZLOG_ERROR("ReceiverSessionIce::" << ZyrUtilities::utf8(operation) << "(): " << e);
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

DeviceSessionIntfPtr ReceiverSessionIce::createVirtualChannel(const std::string&)
{
    return DeviceSessionIntfPtr();
}

DeviceSessionIntfPtr ReceiverSessionIce::doCreateVirtualChannel(const VirtualChannelSessionIceIntfPrx&,
                                                                const std::string&)
{
    return DeviceSessionIntfPtr();
}

} // namespace ZyrCore
