#include "DeviceFactoryIce.h"

#include "Logger.h"
#include "QtString.h"

#include <algorithm>

namespace ZyrCore {

namespace {

typedef IceUtil::RecMutex::Lock Lock;

// The first session of sessions whose id is id, or the end.
std::vector<DeviceSessionIntfPtr>::iterator findById(std::vector<DeviceSessionIntfPtr>& sessions,
                                                     const std::string& id)
{
    return std::find_if(sessions.begin(), sessions.end(),
                        [&id](const DeviceSessionIntfPtr& session) { return session->getSessionId() == id; });
}

} // namespace

DeviceFactoryIce::DeviceFactoryIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter)
    : SessionIce(communicator, adapter)
{
}

DeviceFactoryIce::~DeviceFactoryIce()
{
    // A device session that fails to go down has been logged by
    // removeDeviceSession and stays first in the list: it is let go of, and the
    // others and the factory's own pairing are taken down all the same.
    for (;;) {
        try {
            DeviceFactoryIce::disconnect();
            return;
        } catch (...) {
            Lock lock(m_mutex);
            if (m_deviceSessions.empty())
                return; // the factory's own pairing failed: SessionIce's destructor tries again
            m_deviceSessions.erase(m_deviceSessions.begin());
        }
    }
}

void DeviceFactoryIce::connect(SessionIceIntfPrx remoteSession, Ice::ObjectAdapterPtr adapter, std::string endpoints,
                               std::string adapterName, std::string identity)
{
    Lock lock(m_mutex);
    if (m_isConnected)
        return;
    try {
        SessionIce::connect(remoteSession, adapter, endpoints, adapterName, identity);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("DeviceFactoryIce::connect(): " << e);
        throw;
    }
}

void DeviceFactoryIce::connect(std::string remoteEndpoints, std::string remoteIdentity, Ice::ObjectAdapter* adapter,
                               std::string endpoints, std::string adapterName, std::string identity)
{
    Lock lock(m_mutex);
    try {
        // Builds the peer's proxy and continues with the proxy form, which makes
        // the test for an existing pairing (a derived factory's form included).
        connect(makePeerProxy(remoteEndpoints, remoteIdentity), Ice::ObjectAdapterPtr(adapter), endpoints,
                adapterName, identity);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("DeviceFactoryIce::connect(): " << e);
        throw;
    }
}

void DeviceFactoryIce::disconnect()
{
    {
        // A device session that fails to go down ends the disconnect here: the
        // failure reaches the caller and the factory stays paired.
        Lock lock(m_mutex);
        while (!m_deviceSessions.empty())
            removeDeviceSession(m_deviceSessions.front()->getSessionId());
    }
    SessionIce::disconnect();
}

bool DeviceFactoryIce::isAlive()
{
    Lock lock(m_mutex);
    if (!SessionIce::isAlive())
        return false;
    for (const DeviceSessionIntfPtr& session : m_deviceSessions)
        if (session->isConnected() && !session->isAlive())
            return false;
    return true;
}

long long DeviceFactoryIce::getBytesSent() const
{
    Lock lock(m_mutex);
    long long sum = 0;
    for (const DeviceSessionIntfPtr& session : m_deviceSessions)
        sum += session->getBytesSent();
    return sum;
}

long long DeviceFactoryIce::getBytesReceived() const
{
    Lock lock(m_mutex);
    long long sum = 0;
    for (const DeviceSessionIntfPtr& session : m_deviceSessions)
        sum += session->getBytesReceived();
    return sum;
}

const std::vector<DeviceSessionIntf::DeviceType>& DeviceFactoryIce::getSupportedDeviceTypes() const
{
    Lock lock(m_mutex);
    return m_supportedDeviceTypes;
}

void DeviceFactoryIce::removeDeviceSession(const std::string& deviceSessionId)
{
    Lock lock(m_mutex);
    try {
        const auto paired = findById(m_pairedDeviceSessions, deviceSessionId);
        if (paired != m_pairedDeviceSessions.end())
            m_pairedDeviceSessions.erase(paired);
        const auto found = findById(m_deviceSessions, deviceSessionId);
        if (found == m_deviceSessions.end())
            return;
        (*found)->destroy();
        m_deviceSessions.erase(found);
    } catch (...) {
        ZLOG_ERROR("DeviceFactoryIce::removeDeviceSession() Unhandled exception!");
        throw;
    }
}

void DeviceFactoryIce::addSupportedDeviceType(DeviceSessionIntf::DeviceType type)
{
    Lock lock(m_mutex);
    m_supportedDeviceTypes.push_back(type);
}

void DeviceFactoryIce::addDeviceSession(const DeviceSessionIntfPtr& session)
{
    if (!session)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    Lock lock(m_mutex);
    m_deviceSessions.push_back(session);
}

void DeviceFactoryIce::addPairedDeviceSession(const DeviceSessionIntfPtr& session)
{
    if (!session)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    Lock lock(m_mutex);
    m_pairedDeviceSessions.push_back(session);
}

bool DeviceFactoryIce::isListed(const DeviceSessionIntfPtr& session) const
{
    Lock lock(m_mutex);
    return std::any_of(m_deviceSessions.begin(), m_deviceSessions.end(),
                       [&session](const DeviceSessionIntfPtr& other) { return other.get() == session.get(); });
}

} // namespace ZyrCore
