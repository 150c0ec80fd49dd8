#pragma once

#include "ReceiverSecurityContext.h"

namespace SecurityNS {

// Logs in by the sender's PAM conversation (authenticatePam), which the security
// proxy's invocation time-out bounds as a whole. While the call is pending the
// sender asks its questions through getPamResponse on the receiver's callback
// object; PamConversation accepts them only during this logon (see
// PendingPamLogon).
class PamReceiverSecurityContext final : public ReceiverSecurityContext
{
public:
    PamReceiverSecurityContext(std::string hostName, const ISenderSecurityIntfPrx& securityIntf);

    // Never: PAM logons never use the global credentials.
    bool useGlobalUsernamePassword() override;
    void authenticateSecond() override;
};

} // namespace SecurityNS
