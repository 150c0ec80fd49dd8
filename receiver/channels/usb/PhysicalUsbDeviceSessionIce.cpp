#include "PhysicalUsbDeviceSessionIce.h"

#include "Channel.h"
#include "Logger.h"
#include "PhysicalUsbDeviceSessionIceImpl.h"
#include "QtString.h"
#include "UsbManager.h"

#include <Ice/Ice.h>

namespace ZyrUsb {

typedef IceUtil::RecMutex::Lock Lock;

PhysicalUsbDeviceSessionIntf::~PhysicalUsbDeviceSessionIntf() = default;

PhysicalUsbDeviceSessionIcePtr PhysicalUsbDeviceSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                                                   const Ice::ObjectAdapterPtr& adapter)
{
    PhysicalUsbDeviceSessionIcePtr session = new PhysicalUsbDeviceSessionIce(communicator, adapter);
    session->setServant(new PhysicalUsbDeviceSessionIceImpl(session));
    return session;
}

PhysicalUsbDeviceSessionIce::PhysicalUsbDeviceSessionIce(const Ice::CommunicatorPtr& communicator,
                                                         const Ice::ObjectAdapterPtr& adapter)
    : DeviceSessionIce(communicator, adapter)
{
    m_channel = new Channel(*this);
}

PhysicalUsbDeviceSessionIce::~PhysicalUsbDeviceSessionIce()
{
    try {
        disconnect();
    } catch (const IceUtil::Exception&) {
        ZLOG_ERROR("~PhysicalUsbDeviceSessionIce - Disconnect failed");
    }
    // The devices' removal notices reach SendMsg now and are dropped: the
    // session is no longer connected.
    delete m_channel;
    m_channel = nullptr;
}

bool PhysicalUsbDeviceSessionIce::isSupported()
{
    return UsbManager::Instance()->IsUsbSupported();
}

void PhysicalUsbDeviceSessionIce::SendMsg(std::vector<unsigned char>& msg)
{
    try {
        Lock lock(m_mutex);
        if (m_isConnected && m_isEnabled && m_isAlive)
            usbPeer()->SendMsg(msg);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("SendMsg" << e);
        Lock lock(m_mutex);
        m_isAlive = false;
    }
}

VirtualUsbDeviceSessionIceIntfPrx PhysicalUsbDeviceSessionIce::usbPeer()
{
    if (!m_remoteOnewayPrx)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    if (m_usbPeerSource.get() != m_remoteOnewayPrx.get()) {
        // Fixed to the pairing's connection: Ice neither sends a message again
        // nor opens a new connection for it, where the sender's messages could
        // not come back and a repeated transfer would do harm.
        const Ice::ConnectionPtr connection = m_remoteOnewayPrx->ice_getCachedConnection();
        if (!connection)
            throw Ice::ConnectionLostException(__FILE__, __LINE__, 0);
        m_usbPeer = VirtualUsbDeviceSessionIceIntfPrx::uncheckedCast(m_remoteOnewayPrx->ice_fixed(connection));
        m_usbPeerSource = m_remoteOnewayPrx;
    }
    return m_usbPeer;
}

void PhysicalUsbDeviceSessionIce::destroy()
{
    DeviceSessionIce::destroy();
    // Now, not when the last handle goes: the receiver session keeps its handle
    // after the sender removed the session, and its devices must come back to
    // this machine, and no device plugged meanwhile be lent to a sender that no
    // longer listens.
    m_channel->close();
}

} // namespace ZyrUsb
