#include "ReceiverSecurityContextFactory.h"

#include "AnonymousReceiverSecurityContext.h"
#include "AuthPluginReceiverSecurityContext.h"
#include "Logger.h"
#include "PamReceiverSecurityContext.h"
#include "ReconnectReceiverSecurityContext.h"

#include <algorithm>

namespace SecurityNS {

namespace {

bool offers(const std::vector<AuthenticationMethod>& methods, AuthenticationMethod method)
{
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

// The factory keeps no state, so a function-local object serves every thread;
// its construction is thread-safe.
class FactoryInstance final : public ReceiverSecurityContextFactory
{
};

} // namespace

ReceiverSecurityContextFactory* ReceiverSecurityContextFactory::Instance()
{
    static FactoryInstance instance;
    return &instance;
}

ReceiverSecurityContextFactory::~ReceiverSecurityContextFactory() = default;

ReceiverSecurityContext* ReceiverSecurityContextFactory::createReceiverSecurityContext(
    std::vector<AuthenticationMethod> methods, ISenderSecurityIntfPrx securityIntf, std::string hostName,
    std::string& authenticatorId, std::string& reconnectInfo)
{
    if (!reconnectInfo.empty())
        return new ReconnectReceiverSecurityContext(std::move(hostName), securityIntf, reconnectInfo);
    if (!authenticatorId.empty()) {
        if (!offers(methods, AuthenticatorPlugin))
            return nullptr;
        return new AuthPluginReceiverSecurityContext(std::move(hostName), securityIntf, authenticatorId);
    }
    if (offers(methods, Anonymous))
        return new AnonymousReceiverSecurityContext(std::move(hostName), securityIntf);
    if (offers(methods, UserDomainPassword))
        return new ReceiverSecurityContext(std::move(hostName), securityIntf);
    if (methods.empty()) {
        ZLOG_ERROR("ReceiverSecurityContextFactory::createReceiverSecurityContext: the sender offers no "
                   "logon method.");
        return nullptr;
    }
    if (methods.front() == PromptedLogon)
        return new ReceiverSecurityContext(std::move(hostName), securityIntf);
    return new PamReceiverSecurityContext(std::move(hostName), securityIntf);
}

} // namespace SecurityNS
