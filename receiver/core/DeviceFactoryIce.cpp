#include "DeviceFactoryIce.h"

#include "Logger.h"
#include "QtString.h"

#include <algorithm>
#include <sstream>

namespace ZyrCore {

namespace {

typedef IceUtil::RecMutex::Lock Lock;

// The printed form of the exception being handled, whatever its kind.
std::wstring currentExceptionText()
{
    std::wostringstream text;
    try {
        throw;
    } catch (const IceUtil::Exception& e) {
        text << e;
    } catch (const std::exception& e) {
        text << ZyrUtilities::utf8(e.what());
    } catch (...) {
        text << L"unknown exception";
    }
    return text.str();
}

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
    try {
        DeviceFactoryIce::disconnect();
    } catch (...) {
        // Already logged by removeDeviceSession; the lists are empty all the same.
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
        // Builds the peer's proxy and continues with the proxy form above, which
        // makes the test for an existing pairing.
        SessionIce::connect(remoteEndpoints, remoteIdentity, adapter, endpoints, adapterName, identity);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("DeviceFactoryIce::connect(): " << e);
        throw;
    }
}

void DeviceFactoryIce::disconnect()
{
    const std::exception_ptr failure = removeAllDeviceSessions();
    SessionIce::disconnect();
    if (failure)
        std::rethrow_exception(failure);
}

std::exception_ptr DeviceFactoryIce::removeAllDeviceSessions()
{
    Lock lock(m_mutex);
    std::exception_ptr first;
    while (!m_deviceSessions.empty()) {
        const DeviceSessionIntfPtr session = m_deviceSessions.front();
        try {
            removeDeviceSession(session->getSessionId());
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
        // Whatever happened, this session is let go of, so the walk ends.
        forgetDeviceSession(session);
    }
    return first;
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
        const DeviceSessionIntfPtr session = *found;
        m_deviceSessions.erase(found);
        session->destroy();
    } catch (...) {
        ZLOG_ERROR("DeviceFactoryIce::removeDeviceSession() Unhandled exception! " << currentExceptionText());
        throw;
    }
}

std::vector<DeviceSessionIntfPtr> DeviceFactoryIce::getDeviceSessions() const
{
    Lock lock(m_mutex);
    return m_deviceSessions;
}

std::vector<DeviceSessionIntfPtr> DeviceFactoryIce::getPairedDeviceSessions() const
{
    Lock lock(m_mutex);
    return m_pairedDeviceSessions;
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

void DeviceFactoryIce::forgetDeviceSession(const DeviceSessionIntfPtr& session)
{
    Lock lock(m_mutex);
    const auto same = [&session](const DeviceSessionIntfPtr& other) { return other.get() == session.get(); };
    m_deviceSessions.erase(std::remove_if(m_deviceSessions.begin(), m_deviceSessions.end(), same),
                           m_deviceSessions.end());
    m_pairedDeviceSessions.erase(
        std::remove_if(m_pairedDeviceSessions.begin(), m_pairedDeviceSessions.end(), same),
        m_pairedDeviceSessions.end());
}

} // namespace ZyrCore
