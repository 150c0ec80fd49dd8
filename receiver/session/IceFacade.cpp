/*
 * Holds the process's one Ice communicator, the adapter for incoming calls and the optional
 * router, and builds from them what a session needs to reach a sender. init has to run first,
 * since the other operations use the communicator and adapter it sets. A connect goes from host
 * and port to a proxy string, then to a checked security proxy, then to the security context made
 * from the sender's authentication methods. On the way, many Ice failures are logged and replaced
 * by ZyrUtilities exceptions that tell the caller the kind of failure. In the other direction,
 * createReceiverProxy registers a servant for the sender to call, and removeReceiverProxy takes it
 * out again.
 */
#include "IceFacade.h"

#include "AsciiCase.h"
#include "ConnectFailureExceptions.h"
#include "IceProperties.h"
#include "Logger.h"
#include "ProxyContainer.h"
#include "QtString.h"
#include "ReceiverImpl.h"
#include "ReceiverSecurityContext.h"
#include "ReceiverSecurityContextFactory.h"
#include "SenderAddress.h"
#include "SecuritySettings.h"
#include "SessionIce.h"

#include <Ice/Ice.h>
#include <IceUtil/UUID.h>

#include <algorithm>
#include <cstdlib>

namespace Receiver {

// Atomic because Instance reads it before taking the mutex. Null until the first Instance call and
// again after destroy.
std::atomic<IceFacade*> IceFacade::m_instance{nullptr};

namespace {

std::mutex& instanceMutex()
{
    // Built on first use, so Instance also works during the static initialisation of other files.
    static std::mutex mutex;
    return mutex;
}

} // namespace

IceFacade* IceFacade::Instance()
{
    if (IceFacade* facade = m_instance)
        return facade;
    std::lock_guard<std::mutex> guard(instanceMutex());
    // Tested again under the lock: if two threads both saw null above, the second finds the first
    // one's facade here and does not make another.
    if (!m_instance) {
        m_instance = new IceFacade();
        std::atexit(&IceFacade::destroy);
    }
    return m_instance;
}

void IceFacade::destroy()
{
    // The pointer is cleared before the delete, so a second call, such as the exit handler after
    // an explicit destroy, deletes null and does nothing.
    delete m_instance.exchange(nullptr);
}

IceFacade::~IceFacade()
{
    // Only drops this object's references, the users of the communicator before the communicator
    // itself; nothing is shut down here.
    m_router = nullptr;
    m_adapter = nullptr;
    m_communicator = nullptr;
}

void IceFacade::init(const Ice::CommunicatorPtr& communicator)
{
    // Has to be set first, because createAdapter reads it.
    m_communicator = communicator;
    createAdapter();
}

void IceFacade::createAdapter()
{
    try {
        // Adapter names must be unique within a communicator; a fresh UUID avoids a clash with any
        // other adapter.
        const std::string name = IceUtil::generateUUID();
        if (!m_communicator)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // The endpoint names no port, so the system picks a free one.
        m_adapter = m_communicator->createObjectAdapterWithEndpoints(name, "ssl");
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("IceFacade::createAdapter: " << e);
        // A failed creation does not leave the function here: the null adapter makes the next
        // block throw. The caller then sees a null-handle error, and the original cause is only in
        // the log.
        m_adapter = nullptr;
    }
    try {
        if (!m_adapter)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // A new adapter holds incoming requests back; it dispatches them only once activated.
        m_adapter->activate();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("IceFacade::createAdapter: " << e);
        throw;
    }
}

Ice::ObjectAdapterPtr IceFacade::getAdapter() const
{
    return m_adapter;
}

namespace {

bool isConfiguredSender(const std::string& host)
{
    return host.empty() || host == "localhost";
}

// The sender proxy for host:port (a host isConfiguredSender refuses); false
// for a host that is no plain name or address: text that would add endpoint
// options or endpoints of its own never reaches the proxy string.
bool senderProxyFor(const std::string& host, unsigned int port, std::string& proxy)
{
    if (!SenderAddress::isValidHost(host))
        return false;
    // The text before the colon is the object's identity, the rest its endpoint; port 4000 gives
    // an endpoint ending in "-p 4000". proxy is written only when the result is true.
    proxy = "SenderImpl:ssl -h " + SenderAddress::endpointHost(host) + " -p " + std::to_string(port);
    return true;
}

} // namespace

// For a configured sender the port is ignored and the Sender.Proxy property is returned as it
// stands, empty if unset. For other hosts the properties are rewritten first, which everything
// using this communicator can see.
std::string IceFacade::generateProxyString(const QString& host, unsigned int port)
{
    if (!m_communicator)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    const Ice::PropertiesPtr properties = m_communicator->getProperties();
    const std::string hostText = host.toStdString();
    if (!isConfiguredSender(hostText)) {
        std::string proxy;
        if (!senderProxyFor(hostText, port, proxy)) {
            ZLOG_ERROR("IceFacade::generateProxyString: refused sender address " << host);
            // Thrown before any property is set, so a refused address leaves the earlier values in
            // place.
            throw ZyrUtilities::InvalidSenderAddressException();
        }
        properties->setProperty("Sender.Proxy", proxy);
        properties->setProperty("Sender.Endpoints", "ssl -p " + std::to_string(port));
    }
    return properties->getProperty("Sender.Proxy");
}

void IceFacade::enableDefaultRouter(const std::string&, const std::string&)
{
    try {
        if (!m_communicator)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // A null result is accepted here; createReceiverProxy is where a missing router becomes an
        // error.
        m_router = m_communicator->getDefaultRouter();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("IceFacade::createRouterSession: " << e << " getting default router!");
        m_router = nullptr;
        throw;
    }
    SecurityNS::ReceiverSecurityContext::enableDefaultRouter();
    ZyrCore::SessionIce::enableDefaultRouter();
    ProxyContainer::enableDefaultRouter();
    // Set last, so a failure above does not switch createReceiverProxy to router identities.
    m_isDefaultRouterEnabled = true;
}

ZyrCore::ReceiverSessionIcePtr IceFacade::createReceiverSession(IReceiverSession& session)
{
    return ZyrCore::ReceiverSessionIce::create(session, m_communicator, m_adapter);
}

// Leaves the result in securityProxy. It can still be null on a normal return, so both callers
// test it.
void getSenderSecurityContext(const Ice::CommunicatorPtr& communicator, const std::string& proxyString,
                              SecurityNS::ISenderSecurityIntfPrx& securityProxy)
{
    if (!communicator)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    // Outside the try block: a string Ice cannot parse raises its exception to the caller
    // unlogged. An empty string gives a null proxy, which is caught below.
    const Ice::ObjectPrx base = communicator->stringToProxy(proxyString);
    try {
        const int timeout = SecurityNS::SecuritySettings::securityCallTimeoutMs();
        if (!base)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // checkedCast asks the remote object for its type, so this is where lookup and connection
        // errors appear. It needs a two-way proxy for the reply, and yields null if the object
        // lacks the interface.
        securityProxy = SecurityNS::ISenderSecurityIntfPrx::checkedCast(
            base->ice_twoway()->ice_secure(true)->ice_invocationTimeout(timeout));
    } catch (const Ice::DNSException& e) {
        ZLOG_ERROR("DNS Error looking up host " << e);
        throw ZyrUtilities::DnsLookupFailureException();
    } catch (const Ice::ConnectTimeoutException& e) {
        ZLOG_ERROR("Connect timed out to host " << e);
        throw ZyrUtilities::ConnectTimeoutException();
    } catch (const IceUtil::Exception& e) {
        // Reached by what the two handlers above do not match, such as an expired invocation
        // timeout; the exception goes on unchanged.
        ZLOG_ERROR("Exception trying to create the proxy " << e);
        throw;
    }
    if (!securityProxy)
        ZLOG_ERROR("IceFacade::createSecurityContext: invalid proxy");
}

SecurityNS::ReceiverSecurityContext* IceFacade::createSecurityContext(QString host, unsigned int port,
                                                                       QString authenticatorId,
                                                                       std::string reconnectInfo)
{
    const std::string proxyString = generateProxyString(host, port);
    SecurityNS::ISenderSecurityIntfPrx securityProxy;
    getSenderSecurityContext(m_communicator, proxyString, securityProxy);
    if (!securityProxy) {
        ZLOG_ERROR("IceFacade::createSecurityContext: Unable to create sender security context proxy");
        throw ZyrUtilities::Exception("Unable to create sender security context proxy");
    }

    std::string pluginId;
    const std::string requested = authenticatorId.toStdString();
    // With no plugin requested, or "default", pluginId stays empty and the sender is not asked for
    // its list, so a sender without that operation can still be used.
    if (!requested.empty() && !AsciiCase::equal(requested, "default")) {
        Ice::StringSeq plugins;
        try {
            securityProxy->getAvailableAuthenticatorPlugins(plugins);
        } catch (const Ice::OperationNotExistException& e) {
            // The sender answered but does not have this operation, which is told apart from a
            // connection that failed.
            ZLOG_ERROR("IceFacade::createSecurityContext(): Plugin authentication not supported by Lumo sender. " << e);
            throw ZyrUtilities::OperationNotSupportedException();
        } catch (const Ice::SocketException& e) {
            ZLOG_ERROR("IceFacade::createSecurityContext: Ice::SocketException: " << e);
            throw ZyrUtilities::ConnectionFailureException();
        } catch (const IceUtil::Exception& e) {
            ZLOG_ERROR("IceFacade::createSecurityContext: Unknown ice exception: " << e);
            throw ZyrUtilities::UnhandledIceException();
        }
        // The name has to match an entry exactly, including case.
        if (std::find(plugins.begin(), plugins.end(), requested) == plugins.end()) {
            ZLOG_ERROR("IceFacade::createSecurityContext: Authenticator unavailable with the sender.");
            throw ZyrUtilities::AuthenticatorNotFoundException();
        }
        pluginId = requested;
    }

    SecurityNS::ReceiverSecurityContext* context = nullptr;
    try {
        // The remote query and the making of the context share one try block, so an Ice failure in
        // either is translated the same way.
        const SecurityNS::AuthenticationMethods methods = securityProxy->getSupportedAuthenticationMethods();
        context = SecurityNS::ReceiverSecurityContextFactory::Instance()->createReceiverSecurityContext(
            methods, securityProxy, host.toStdString(), pluginId, reconnectInfo);
    } catch (const Ice::SocketException& e) {
        ZLOG_ERROR("IceFacade::createSecurityContext: Ice::SocketException: " << e);
        throw ZyrUtilities::ConnectionFailureException();
    } catch (const IceUtil::Exception& e) {
        // Timeouts also end up here, since Ice does not derive them from SocketException.
        ZLOG_ERROR("IceFacade::createSecurityContext: Unknown ice exception: " << e);
        throw ZyrUtilities::UnhandledIceException();
    }
    if (!context) {
        ZLOG_ERROR("IceFacade::createSecurityContext: Plugin authentication unavailable with the sender.");
        throw ZyrUtilities::AuthenticatorNotFoundException();
    }
    return context;
}

std::string IceFacade::getIdOfSender(QString host, unsigned int port)
{
    const std::string proxyString = generateProxyString(host, port);
    SecurityNS::ISenderSecurityIntfPrx securityProxy;
    getSenderSecurityContext(m_communicator, proxyString, securityProxy);
    if (!securityProxy)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    try {
        return securityProxy->getId();
    } catch (const Ice::OperationNotExistException&) {
        // A sender without getId is no failure: the caller gets an empty id. Other exceptions from
        // the call pass through untranslated.
        ZLOG_DEBUG("IceFacade::getIdOfSender: getId does not exist");
        return std::string();
    }
}

// The adapter argument is ignored; the servant always goes into m_adapter.
IReceiverIntfPrx IceFacade::createReceiverProxy(const Ice::ObjectAdapterPtr&, ReceiverImpl* servant)
{
    Ice::ObjectAdapterPtr adapter;
    Ice::Identity identity;
    bool added = false;
    try {
        if (!m_communicator)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        identity = Ice::stringToIdentity(IceUtil::generateUUID());
        if (m_isDefaultRouterEnabled) {
            if (!m_router)
                throw IceUtil::NullHandleException(__FILE__, __LINE__);
            const Ice::ObjectPrx server = m_router->getServerProxy();
            if (!server)
                throw IceUtil::NullHandleException(__FILE__, __LINE__);
            // A router uses the identity's category to find the client a callback belongs to, so
            // the servant has to carry the category the router assigned.
            identity.category = server->ice_getIdentity().category;
        }
        adapter = m_adapter;
        if (!adapter)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // The adapter keeps a counted handle to the servant. The caller needs a handle of its own,
        // or the servant is destroyed when the adapter lets go of it.
        adapter->add(servant, identity);
        added = true;
        // One-way, so the sender does not wait for replies to its calls. The unchecked cast makes
        // no remote call; the type is already known.
        const IReceiverIntfPrx proxy = IReceiverIntfPrx::uncheckedCast(adapter->createProxy(identity)->ice_oneway());
        if (!proxy)
            ZLOG_ERROR("IceFacade::createReceiverProxy: invalid proxy");
        return proxy;
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("IceFacade::createReceiverProxy: " << e);
        // Never leave the adapter holding a servant its owner is about to give up.
        if (added) {
            // A failure to remove is swallowed so that it does not replace the exception being
            // handled.
            try {
                adapter->remove(identity);
            } catch (const IceUtil::Exception&) {
            }
        }
        // Tested here instead of in a handler of its own, so both kinds of failure share the
        // clean-up above.
        if (dynamic_cast<const Ice::SocketException*>(&e))
            throw ZyrUtilities::ConnectionFailureException();
        throw ZyrUtilities::UnhandledIceException();
    }
}

void IceFacade::removeReceiverProxy(const IReceiverIntfPrx& proxy)
{
    try {
        if (!proxy)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        if (!m_adapter)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // The identity from the proxy is the key createReceiverProxy registered. A servant already
        // removed makes this throw, which ends in the debug log, so a repeated call does no harm.
        m_adapter->remove(proxy->ice_getIdentity());
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("IceFacade::removeReceiverProxy() " << e);
    }
}

} // namespace Receiver
