#pragma once

#include <Ice/Communicator.h>
#include <Ice/ObjectAdapter.h>
#include <Ice/Router.h>
#include <IReceiverIntf.h>
#include <ISecurityIntf.h>
#include <ReceiverSessionIce.h>

#include <QString>

#include <atomic>
#include <string>

namespace SecurityNS {
class ReceiverSecurityContext;
}

namespace Receiver {

class IReceiverSession;
class ReceiverImpl;

// Turns a proxy string into a checked proxy of the sender's security service with
// the security call time-out. DNS failure -> DnsLookupFailureException, connect
// time-out -> ConnectTimeoutException, other Ice failures logged and passed on;
// a non-security object leaves securityProxy null after an "invalid proxy" line.
void getSenderSecurityContext(const Ice::CommunicatorPtr& communicator, const std::string& proxyString,
                              SecurityNS::ISenderSecurityIntfPrx& securityProxy);

// The session layer's one process-wide door to Ice: the application's
// communicator, the one object adapter on which every session's callback servant
// lives, the sender proxy string, security contexts, the sender's identity, the
// callback proxies and router mode.
// Threads: Instance() from any thread. init and enableDefaultRouter on the main
// thread at start-up. generateProxyString, createSecurityContext and
// getIdOfSender write or read the process-wide property Sender.Proxy: callers hold
// the connect/reconnect mutex of the sessions (one at a time). The rest from any
// thread. The facade takes no lock of its own: its members are written once at
// start-up, before any session exists, and only read afterwards. The facade
// lives until destroy() at process exit.
class IceFacade
{
public:
    static IceFacade* Instance();
    static void destroy();
    virtual ~IceFacade();

    // Stores the communicator, then makes and activates the "ssl" adapter named by
    // a fresh UUID. Adapter failures are logged and thrown.
    void init(const Ice::CommunicatorPtr& communicator);
    Ice::ObjectAdapterPtr getAdapter() const;

    // Sets Sender.Proxy to "SenderImpl:ssl -h HOST -p PORT" and Sender.Endpoints to
    // "ssl -p PORT" unless host is empty or "localhost", and returns Sender.Proxy.
    // A host that is no plain name or address (IPv6 is quoted) throws
    // ZyrUtilities::InvalidSenderAddressException and changes nothing. The port
    // goes in as given; Ice refuses one outside its range when it reads the proxy.
    std::string generateProxyString(const QString& host, unsigned int port);

    // Router mode on: reads the communicator's default router and sets the router
    // flags of the security contexts, the device sessions and the proxy containers,
    // also when the communicator has no default router (every callback proxy then
    // fails). A failure to read the router is logged and thrown, and router mode
    // stays off. user and password are not used: the router takes no login.
    void enableDefaultRouter(const std::string& user, const std::string& password);

    // The receiver-side device factory of one session on the facade's adapter.
    ZyrCore::ReceiverSessionIcePtr createReceiverSession(IReceiverSession& session);

    // A new security context for the sender at host:port; the caller owns it. See
    // the failure list in the .cpp. Blocks for the remote calls.
    SecurityNS::ReceiverSecurityContext* createSecurityContext(QString host, unsigned int port,
                                                                QString authenticatorId,
                                                                std::string reconnectInfo);
    // The running sender instance's id; empty when the sender lacks getId.
    std::string getIdOfSender(QString host, unsigned int port);

    // Registers servant on the facade's adapter under a fresh identity (router
    // category in router mode) and returns a one-way callback proxy. On failure
    // the registration is undone and ConnectionFailureException or
    // UnhandledIceException thrown.
    IReceiverIntfPrx createReceiverProxy(const Ice::ObjectAdapterPtr& adapter, ReceiverImpl* servant);
    // Takes the servant of proxy off the adapter; never throws.
    void removeReceiverProxy(const IReceiverIntfPrx& proxy);

private:
    IceFacade() = default;
    void createAdapter();

    Ice::CommunicatorPtr m_communicator;
    Ice::ObjectAdapterPtr m_adapter;
    bool m_isDefaultRouterEnabled = false;
    Ice::RouterPrx m_router;

    static std::atomic<IceFacade*> m_instance;
};

} // namespace Receiver
