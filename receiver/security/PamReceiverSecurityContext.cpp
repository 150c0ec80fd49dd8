/*
 * Replaces the two login steps of the base class, so that the sender's own questions decide the
 * login instead of stored or prompted passwords.
 */
#include "PamReceiverSecurityContext.h"

#include "PendingPamLogon.h"

namespace SecurityNS {

PamReceiverSecurityContext::PamReceiverSecurityContext(std::string hostName,
                                                       const ISenderSecurityIntfPrx& securityIntf)
    : ReceiverSecurityContext(std::move(hostName), securityIntf)
{
}

// Returning false makes the base authenticateFirst throw, which leads loginForPass to
// authenticateSecond in a fresh context.
bool PamReceiverSecurityContext::useGlobalUsernamePassword()
{
    return false;
}

void PamReceiverSecurityContext::authenticateSecond()
{
    const Ice::Identity receiverId = m_receiverIntf->ice_getIdentity();
    const std::string& id = contextId();
    if (!m_senderSecurityIntf)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    // Must exist before authenticatePam, since questions arrive while that call blocks. Leaving
    // the scope, also by an exception, ends the logon.
    const PendingPamLogon logon(receiverId);
    const SecurityStatus status = m_senderSecurityIntf->authenticatePam(id, receiverId);
    applyLoginStatus(status, "PamReceiverSecurityContext::authenticateSecond - Logon denied.", nullptr);
}

} // namespace SecurityNS
