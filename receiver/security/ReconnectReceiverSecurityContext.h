#pragma once

#include "ReceiverSecurityContext.h"

namespace SecurityNS {

// Logs in to a restarted sender with the reconnect information the old one gave
// (AuthenticateUsingReconnectInfo); never asks the user.
class ReconnectReceiverSecurityContext final : public ReceiverSecurityContext
{
public:
    ReconnectReceiverSecurityContext(std::string hostName, const ISenderSecurityIntfPrx& securityIntf,
                                     const std::string& reconnectInfo);

    void authenticateFirst() override;
    // An Ice failure of the login is logged and becomes NotAuthenticatedException(1).
    void authenticateSecond() override;

private:
    std::string m_reconnectInfo;
};

} // namespace SecurityNS
