/*
 * Logs in by three routes: anonymously, with saved reconnect information, and through an
 * authenticator plug-in. In each of them authenticateFirst contacts nobody and throws, which
 * leaves the real login to authenticateSecond. That login names the open context by contextId(),
 * so openContext must have succeeded before, and the sender's answer goes through the base class's
 * applyLoginStatus.
 */
#include "AnonymousReceiverSecurityContext.h"
#include "AuthPluginReceiverSecurityContext.h"
#include "AuthenticationCancelledException.h"
#include "BadSenderSecurityContextException.h"
#include "ConnectExceptions.h"
#include "Logger.h"
#include "NotAuthenticatedException.h"
#include "QtString.h"
#include "ReconnectReceiverSecurityContext.h"
#include "SecretWipe.h"

#include <Ice/LocalException.h>

namespace SecurityNS {

using ZyrUtilities::utf8;

AnonymousReceiverSecurityContext::AnonymousReceiverSecurityContext(std::string hostName,
                                                                   const ISenderSecurityIntfPrx& securityIntf)
    : ReceiverSecurityContext(std::move(hostName), securityIntf)
{
}

void AnonymousReceiverSecurityContext::authenticateFirst()
{
    // Success as the status means that no login was tried; a refusal by the sender carries
    // LogonDenied instead.
    throw NotAuthenticatedException("Receiver could not be authenticated.", Success);
}

void AnonymousReceiverSecurityContext::authenticateSecond()
{
    // With nullptr as the last argument, a status other than 0 or 1 throws without a log line. An
    // Ice failure of the call leaves this method unchanged, unlike in the reconnect kind.
    applyLoginStatus(m_senderSecurityIntf->authenticateAnonymous(contextId()),
                     "AnonymousReceiverSecurityContext::authenticateFirst: Authentication denied.", nullptr);
}

ReconnectReceiverSecurityContext::ReconnectReceiverSecurityContext(std::string hostName,
                                                                   const ISenderSecurityIntfPrx& securityIntf,
                                                                   const std::string& reconnectInfo)
    : ReceiverSecurityContext(std::move(hostName), securityIntf), m_reconnectInfo(reconnectInfo)
{
}

void ReconnectReceiverSecurityContext::authenticateFirst()
{
    throw NotAuthenticatedException("Receiver could not be authenticated.", Success);
}

void ReconnectReceiverSecurityContext::authenticateSecond()
{
    SecurityStatus status = Success;
    try {
        // contextId() is evaluated inside the try too, so a context that was never opened also
        // ends as NotAuthenticatedException and not as Ice's null-handle exception.
        status = m_senderSecurityIntf->AuthenticateUsingReconnectInfo(contextId(), m_reconnectInfo);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReconnectReceiverSecurityContext::authenticateSecond: Ice Exception. " << e);
        throw NotAuthenticatedException("Receiver could not be authenticated.", LogonDenied);
    }
    // Kept outside the try so that its exceptions reach the caller with their own status: a
    // sender's 5 arrives as BadSenderSecurityContextException with 5, not as LogonDenied.
    applyLoginStatus(status, "ReconnectReceiverSecurityContext::authenticateSecond: LogonDenied.",
                     "ReconnectReceiverSecurityContext::authenticateSecond: authentication failed - "
                     "securityStatus = ");
}

AuthPluginReceiverSecurityContext::AuthPluginReceiverSecurityContext(std::string hostName,
                                                                     const ISenderSecurityIntfPrx& securityIntf,
                                                                     const std::string& authenticatorId)
    : ReceiverSecurityContext(std::move(hostName), securityIntf), m_authenticatorId(authenticatorId)
{
}

void AuthPluginReceiverSecurityContext::openContext()
{
    std::string id;
    SecurityStatus status = Success;
    try {
        // Opens the context for one named authenticator; the sender writes the new context's id
        // into id.
        status = m_senderSecurityIntf->OpenContext2(m_authenticatorId, id);
    } catch (const Ice::OperationNotExistException& e) {
        ZLOG_DEBUG("AuthPluginReceiverSecurityContext::openContext: Plugin authentication not supported by "
                   "Lumo sender. "
                   << e);
        // Ice reports a missing operation when the sender's interface has no OpenContext2. Only
        // that case is translated; a lost connection or a time-out passes through as Ice's own
        // exception.
        throw ZyrUtilities::OperationNotSupportedException();
    }
    if (status != Success) {
        ZLOG_ERROR("AuthPluginReceiverSecurityContext::openContext: BadSenderSecurityContextException");
        throw BadSenderSecurityContextException("Sender security context failure.", status);
    }
    // Reached only with status 0, so a refused open leaves no record whose id a later call could
    // name.
    createRecord(id);
    ZLOG_DEBUG("AuthPluginReceiverSecurityContext::openContext - Opened context#: " << utf8(id));
}

void AuthPluginReceiverSecurityContext::authenticateFirst()
{
    throw NotAuthenticatedException("Receiver could not be authenticated.", Success);
}

void AuthPluginReceiverSecurityContext::authenticateSecond()
{
    // Starts as false, so a handler that returns without setting it counts as a cancelled prompt.
    bool result = false;
    std::string userName;
    std::string password;
    // Declared after password and therefore destroyed before it, while the string still exists.
    // Set up ahead of the prompt, it covers the cancel, a login that throws and the normal return
    // alike.
    ScopedSecretWipe wipe(password);
    emit signalGetUsernamePassword(m_hostName, result, userName, password);
    if (!result)
        throw AuthenticationCancelledException();
    authenticateUserNamePassword(userName, password);
}

void AuthPluginReceiverSecurityContext::authenticateUserNamePassword(const std::string& userName,
                                                                     const std::string& password)
{
    // Status 11 gets no password change here, unlike in the base class's
    // authenticateUserDomainPassword: it is logged and thrown as BadSenderSecurityContextException
    // with 11.
    applyLoginStatus(m_senderSecurityIntf->authenticateUserNamePassword(contextId(), userName, password),
                     "AuthPluginReceiverSecurityContext::authenticateUserNamePassword - LogonDenied.",
                     "AuthPluginReceiverSecurityContext::authenticateUserNamePassword: authentication failed - "
                     "securityStatus = ");
}

} // namespace SecurityNS
