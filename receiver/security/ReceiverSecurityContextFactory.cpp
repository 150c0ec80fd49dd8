/*
 * Turns the session's wishes and the sender's offer into one of five context classes. Reconnect
 * information is tested first, then the authenticator id, then the list of methods, and the first
 * match ends the search. The factory itself is made on first use with a double-checked lock, so
 * later calls cost one atomic load.
 */
#include "ReceiverSecurityContextFactory.h"

#include "AnonymousReceiverSecurityContext.h"
#include "AuthPluginReceiverSecurityContext.h"
#include "PamReceiverSecurityContext.h"
#include "ReconnectReceiverSecurityContext.h"

#include <QMutex>

#include <algorithm>

namespace SecurityNS {

namespace {

bool offers(const std::vector<AuthenticationMethod>& methods, AuthenticationMethod method)
{
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

} // namespace

std::atomic<ReceiverSecurityContextFactory*> ReceiverSecurityContextFactory::m_instance{nullptr};

ReceiverSecurityContextFactory* ReceiverSecurityContextFactory::Instance()
{
    ReceiverSecurityContextFactory* factory = m_instance.load(std::memory_order_acquire);
    if (factory)
        return factory;
    static QMutex mutex;
    QMutexLocker guard(&mutex);
    // Second look under the lock: of two threads that both saw null above, the later one finds the
    // first one's factory here. Relaxed order is enough because the mutex already orders the two.
    factory = m_instance.load(std::memory_order_relaxed);
    if (!factory) {
        factory = new ReceiverSecurityContextFactory;
        m_instance.store(factory, std::memory_order_release);
    }
    return factory;
}

ReceiverSecurityContextFactory::~ReceiverSecurityContextFactory()
{
    m_instance.store(nullptr, std::memory_order_release);
}

ReceiverSecurityContext* ReceiverSecurityContextFactory::createReceiverSecurityContext(
    std::vector<AuthenticationMethod> methods, ISenderSecurityIntfPrx securityIntf, std::string hostName,
    std::string& authenticatorId, std::string& reconnectInfo)
{
    // Tested before the list, so a reconnect works even when methods is empty.
    if (!reconnectInfo.empty())
        return new ReconnectReceiverSecurityContext(std::move(hostName), securityIntf, reconnectInfo);
    if (!authenticatorId.empty()) {
        // Null instead of another kind: a session that named a plug-in is not moved to a password
        // or anonymous login.
        if (!offers(methods, AuthenticatorPlugin))
            return nullptr;
        return new AuthPluginReceiverSecurityContext(std::move(hostName), securityIntf, authenticatorId);
    }
    if (offers(methods, Anonymous))
        return new AnonymousReceiverSecurityContext(std::move(hostName), securityIntf);
    if (offers(methods, UserDomainPassword))
        return new ReceiverSecurityContext(std::move(hostName), securityIntf);
    if (methods.empty())
        return nullptr; // no first method to read

    // Only here does the order of the list count: {PromptedLogon, AuthenticatorPlugin} gives the
    // base kind, the reverse order the PAM kind.
    if (methods.front() == PromptedLogon)
        return new ReceiverSecurityContext(std::move(hostName), securityIntf);
    return new PamReceiverSecurityContext(std::move(hostName), securityIntf);
}

} // namespace SecurityNS
