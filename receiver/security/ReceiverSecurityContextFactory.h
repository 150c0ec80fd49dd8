#pragma once

#include <ISecurityIntf.h>

#include <atomic>
#include <string>
#include <vector>

namespace SecurityNS {

class ReceiverSecurityContext;

// Chooses and creates the kind of security context for one connection attempt from
// the sender's offer and the session's wishes. One per process; any thread.
class ReceiverSecurityContextFactory
{
public:
    // Never null; thread-safe on first use.
    static ReceiverSecurityContextFactory* Instance();

    // Sets m_instance back to null. Nothing in the receiver deletes the factory.
    virtual ~ReceiverSecurityContextFactory();

    // The first rule that applies: reconnect information gives the reconnect kind;
    // an authenticator id gives the plug-in kind when the sender offers plug-ins and
    // null otherwise; Anonymous offered gives the anonymous kind; UserDomainPassword
    // offered gives the base kind; else the first method decides (PromptedLogon: the
    // base kind; any other: the PAM kind). An empty list gives null. The caller owns
    // the result.
    virtual ReceiverSecurityContext* createReceiverSecurityContext(std::vector<AuthenticationMethod> methods,
                                                                   ISenderSecurityIntfPrx securityIntf,
                                                                   std::string hostName,
                                                                   std::string& authenticatorId,
                                                                   std::string& reconnectInfo);

protected:
    ReceiverSecurityContextFactory() = default;

private:
    // The one factory, null until first use. Read without a lock by Instance(),
    // so published with release and read with acquire.
    static std::atomic<ReceiverSecurityContextFactory*> m_instance;
};

} // namespace SecurityNS
