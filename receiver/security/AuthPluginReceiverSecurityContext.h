#pragma once

#include "ReceiverSecurityContext.h"

namespace SecurityNS {

// Logs in through one of the sender's authenticator plug-ins: the context is opened
// with OpenContext2 and the user name is sent as typed, without a domain.
class AuthPluginReceiverSecurityContext final : public ReceiverSecurityContext
{
public:
    AuthPluginReceiverSecurityContext(std::string hostName, const ISenderSecurityIntfPrx& securityIntf,
                                      const std::string& authenticatorId);

    // A sender without OpenContext2 gives ZyrUtilities::OperationNotSupportedException.
    void openContext() override;
    void authenticateFirst() override;
    void authenticateSecond() override;

    void authenticateUserNamePassword(const std::string& userName, const std::string& password);

private:
    std::string m_authenticatorId;
};

} // namespace SecurityNS
