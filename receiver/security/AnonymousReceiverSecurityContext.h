#pragma once

#include "ReceiverSecurityContext.h"

namespace SecurityNS {

// Logs in anonymously (authenticateAnonymous); never asks the user.
class AnonymousReceiverSecurityContext final : public ReceiverSecurityContext
{
public:
    AnonymousReceiverSecurityContext(std::string hostName, const ISenderSecurityIntfPrx& securityIntf);

    // Fails at once: there is no silent anonymous login.
    void authenticateFirst() override;
    void authenticateSecond() override;
};

} // namespace SecurityNS
