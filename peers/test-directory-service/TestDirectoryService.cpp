/*
 * Runs the directory service inside the calling process on an Ice communicator of its own. start()
 * turns the options into Ice properties, opens an ssl adapter and registers the entry servant;
 * clients then arrive on Ice threads and work on m_state, the same state the methods here read and
 * change under its mutex. The script may be changed while the service runs, and servants see the
 * change at their next locked access. stop() ends the communicator and clears the sessions but
 * keeps the script and the log.
 */
#include "TestDirectoryService.h"

#include "AdapterPort.h"
#include "EnterpriseServiceServant.h"
#include "EnterpriseSessionServant.h"

#include <Ice/Initialize.h>
#include <Ice/LocalException.h>
#include <Ice/Properties.h>

namespace TestPeer {

namespace {

Ice::PropertiesPtr serviceProperties(const DirectoryServiceOptions& options)
{
    Ice::PropertiesPtr properties = Ice::createProperties();
    properties->setProperty("Ice.Default.EncodingVersion", "1.0");
    properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
    // Clients are asked for certificates only when the options name their authority.
    properties->setProperty("IceSSL.VerifyPeer", "0");
    // The certificate decides the mode: without one the service offers anonymous suites only, and
    // keyFile and clientCaFile are ignored.
    if (options.certFile.empty()) {
        // Anonymous Diffie-Hellman: OpenSSL 3 offers it only at security level 0,
        // and TLS 1.3 has no anonymous suites.
        properties->setProperty("IceSSL.Ciphers", "ADH:@SECLEVEL=0");
        properties->setProperty("IceSSL.Protocols", "tls1_2");
        if (!options.dhFile.empty())
            properties->setProperty("IceSSL.DH.2048", options.dhFile);
    } else {
        properties->setProperty("IceSSL.CertFile", options.certFile);
        properties->setProperty("IceSSL.KeyFile", options.keyFile);
        if (!options.clientCaFile.empty()) {
            properties->setProperty("IceSSL.CAs", options.clientCaFile);
            // Overrides the "0" set above: 2 makes a client without a certificate fail the
            // handshake, where 1 would let it in.
            properties->setProperty("IceSSL.VerifyPeer", "2");
            // The receiver's installed client key has 1024 bits.
            properties->setProperty("IceSSL.SecurityLevel", "1");
        }
    }
    properties->setProperty("Ice.ACM.Timeout", "0");
    properties->setProperty("Ice.Warn.Connections", "0");
    properties->setProperty("Ice.Warn.Dispatch", "0");
    // Applied last, so a caller's "NAME=VALUE" overrides anything set above. Entries without an
    // equals sign are skipped.
    for (const std::string& property : options.properties) {
        const std::string::size_type equals = property.find('=');
        if (equals != std::string::npos)
            properties->setProperty(property.substr(0, equals), property.substr(equals + 1));
    }
    return properties;
}

} // namespace

TestDirectoryService::TestDirectoryService(const DirectoryServiceOptions& options, const DirectoryScript& script)
    : m_options(options)
{
    // No lock is needed: no servant exists before start().
    m_state.script = script;
}

TestDirectoryService::~TestDirectoryService()
{
    stop();
}

void TestDirectoryService::start()
{
    Ice::InitializationData init;
    init.properties = serviceProperties(m_options);
    m_communicator = Ice::initialize(init);
    try {
        m_adapter = m_communicator->createObjectAdapterWithEndpoints(
            "EnterpriseService", "ssl -h " + m_options.host + " -p " + std::to_string(m_options.port));
        Ice::ObjectPtr entry;
        // The flag is read here alone, so changing impostor in a running service has no effect
        // until the next start.
        if (script().impostor)
            entry = new EnterpriseSessionServant(m_state);
        else
            entry = new EnterpriseServiceServant(m_state);
        m_adapter->add(entry, Ice::stringToIdentity("enterpriseservice"));
        // Ice binds the endpoint when the adapter is created, so the port is already known, also
        // when port 0 lets the system choose. endpoint() reports this value, not the requested
        // one.
        m_port = listeningPort(m_adapter);
        // Comes last, so no request is dispatched before the entry object is registered.
        m_adapter->activate();
    } catch (...) {
        // Destroys the half-started communicator, so a failed start can be tried again.
        stop();
        throw;
    }
}

void TestDirectoryService::stop()
{
    // Makes a second stop harmless, including the one from the destructor.
    if (!m_communicator)
        return;
    try {
        // Destroying the adapter waits for running calls, and those may need the state's mutex;
        // holding it here could deadlock. Once this returns, servants no longer use m_state.
        m_communicator->destroy();
    } catch (const Ice::Exception&) {
        // Nothing left to end.
    }
    m_communicator = nullptr;
    m_adapter = nullptr;
    std::lock_guard<std::mutex> lock(m_state.mutex);
    m_state.sessions.clear();
}

std::string TestDirectoryService::endpoint() const
{
    return "ssl -h " + m_options.host + " -p " + std::to_string(m_port);
}

std::string TestDirectoryService::proxyString() const
{
    return "enterpriseservice:" + endpoint();
}

DirectoryScript TestDirectoryService::script()
{
    std::lock_guard<std::mutex> lock(m_state.mutex);
    return m_state.script;
}

void TestDirectoryService::setScript(const DirectoryScript& script)
{
    std::lock_guard<std::mutex> lock(m_state.mutex);
    // Replaces the accounts too, including settings clients stored. Open sessions keep their
    // account index, which now counts into the new list.
    m_state.script = script;
}

void TestDirectoryService::updateScript(const std::function<void(DirectoryScript&)>& change)
{
    std::lock_guard<std::mutex> lock(m_state.mutex);
    // Runs with the mutex held, so change must not call script(), setScript() or another method
    // that locks it: std::mutex is not recursive.
    change(m_state.script);
}

void TestDirectoryService::forgetSessions()
{
    std::map<Ice::Identity, int> sessions;
    {
        std::lock_guard<std::mutex> lock(m_state.mutex);
        // Emptying the table in one step under the lock makes these sessions unknown to
        // destroySession at once. The servants are then removed without the lock, and later calls
        // to them fail with ObjectNotExistException.
        sessions.swap(m_state.sessions);
    }
    for (const auto& session : sessions) {
        try {
            // There is no adapter before start() or after stop().
            if (m_adapter)
                m_adapter->remove(session.first);
        } catch (const Ice::NotRegisteredException&) {
            // Destroyed meanwhile.
        }
    }
}

std::size_t TestDirectoryService::openSessions()
{
    std::lock_guard<std::mutex> lock(m_state.mutex);
    return m_state.sessions.size();
}

std::size_t TestDirectoryService::connectedClients()
{
    std::lock_guard<std::mutex> lock(m_state.mutex);
    std::size_t open = 0;
    for (const Ice::ConnectionPtr& connection : m_state.clients) {
        try {
            // Throws the reason when the connection is closed and does nothing while it is open.
            // Closed connections stay in the list and are simply not counted.
            connection->throwException();
            ++open;
        } catch (const Ice::LocalException&) {
            // Closed.
        }
    }
    return open;
}

} // namespace TestPeer
