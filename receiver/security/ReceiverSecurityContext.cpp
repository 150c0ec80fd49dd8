/*
 * Logs the receiver in to a sender over Ice and obtains the session's proxy. CreateSenderProxy
 * makes up to two passes: loginForPass opens a context, registers the receiver and logs in,
 * silently with the global credentials or through a virtual interactive step, and authorize then
 * fetches the proxy. The open context lives in m_contextRecord, whose id the later calls send, so
 * openContext must come before them. The sender's status codes become exceptions, which
 * loginForPass reduces to a few outcomes for the caller. Prompts go out as signals whose reference
 * arguments carry the answers back.
 */
#include "ReceiverSecurityContext.h"

#include "AuthenticationCancelledException.h"
#include "BadSenderSecurityContextException.h"
#include "GlobalCredentials.h"
#include "IceProxyBuilder.h"
#include "Logger.h"
#include "NotAuthenticatedException.h"
#include "NotAuthorizedException.h"
#include "QtString.h"
#include "SecretWipe.h"
#include "SecuritySettings.h"

#include <Ice/Connection.h>
#include <Ice/Initialize.h>

namespace SecurityNS {

using ZyrUtilities::utf8;

// One flag for all contexts of the process, read afresh at each use: registerReceiver picks its
// call by it, and the destructor decides by it whether to close the connection.
std::atomic<bool> ReceiverSecurityContext::m_isDefaultRouterEnabled{false};

ReceiverSecurityContext::ReceiverSecurityContext(std::string hostName,
                                                 const ISenderSecurityIntfPrx& securityIntf)
    : QObject(nullptr), m_hostName(std::move(hostName))
{
    // ice_invocationTimeout returns a new proxy, so the caller's proxy keeps its own time-out. If
    // this fails the member stays null, and the login fails later instead of the constructor
    // throwing.
    try {
        const int timeout = SecuritySettings::securityCallTimeoutMs();
        m_senderSecurityIntf =
            ISenderSecurityIntfPrx::uncheckedCast(securityIntf->ice_invocationTimeout(timeout));
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReceiverSecurityContext::ReceiverSecurityContext " << e);
    }
}

ReceiverSecurityContext::~ReceiverSecurityContext()
{
    try {
        ReceiverSecurityContext::closeContext();
        // After a failed CloseContext the sender counts as unreachable, and this is skipped
        // because ice_getConnection could try to connect again. With the default router enabled
        // the connection is left open.
        if (m_isSenderReachable && !isDefaultRouterEnabled())
            m_senderSecurityIntf->ice_getConnection()->close(Ice::ConnectionCloseForcefully);
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSecurityContext::~ReceiverSecurityContext " << e);
    } catch (...) {
        ZLOG_DEBUG("ReceiverSecurityContext::~ReceiverSecurityContext unexpected exception!");
    }
}

bool ReceiverSecurityContext::isGlobalUsernamePasswordEnabled()
{
    return GlobalCredentials::isSet();
}

void ReceiverSecurityContext::setGlobalUsernamePassword(std::string domain, std::string user,
                                                        std::string password)
{
    GlobalCredentials::set(domain, user, password);
    // The parameter is this function's own copy; the caller remains responsible for the string it
    // passed.
    SecretWipe::wipe(password);
}

void ReceiverSecurityContext::disableGlobalUsernamePassword()
{
    GlobalCredentials::clear();
}

void ReceiverSecurityContext::enableDefaultRouter()
{
    m_isDefaultRouterEnabled = true;
}

void ReceiverSecurityContext::disableDefaultRouter()
{
    m_isDefaultRouterEnabled = false;
}

bool ReceiverSecurityContext::isDefaultRouterEnabled()
{
    return m_isDefaultRouterEnabled;
}

// Suppose the global credentials are accepted but authorize fails with a connection error.
// mayRetry is still true, so the context is closed and pass 1 starts with silentLoginDone true,
// which skips the silent step and goes to the interactive one. That clears mayRetry, so another
// such failure ends in NotAuthorizedException with status Success. A refusal by the sender is
// thrown on at once in either pass.
Sender::ISenderIntfPrx ReceiverSecurityContext::CreateSenderProxy(const Receiver::IReceiverIntfPrx& receiver)
{
    m_receiverIntf = receiver;
    Sender::ISenderIntfPrx result;
    bool mayRetry = true;
    bool silentLoginDone = false;
    for (int pass = 0; pass < 2; ++pass) {
        silentLoginDone = loginForPass(silentLoginDone, mayRetry);
        emit signalStatusAuthenticated();

        try {
            // Best effort: a failure here is logged and the login goes on to authorization.
            m_senderSecurityIntf->enableStaticPort(contextId());
        } catch (...) {
            ZLOG_ERROR("ReceiverSecurityContext::CreateSenderProxy: enableStaticPort failed!");
        }

        emit signalStatusAuthorizing();
        try {
            result = authorize();
            // Success also clears the flag, which is what ends the loop after the first pass.
            mayRetry = false;
        } catch (const NotAuthorizedException&) {
            closeContext();
            throw;
        } catch (...) {
            closeContext();
            if (!mayRetry)
                throw NotAuthorizedException("Receiver not authorized to connect.", Success);
        }
        emit signalStatusAuthorized();
        if (!mayRetry)
            break;
    }
    return result;
}

// Returns whether the silent login has been used, which the next pass gets back as
// silentLoginDone. mayRetry is cleared before an interactive login, so the user is not asked again
// merely because authorization failed afterwards.
bool ReceiverSecurityContext::loginForPass(bool silentLoginDone, bool& mayRetry)
{
    try {
        openContext();
        registerReceiver();
        if (SecuritySettings::isAlwaysPromptCredentialsEnabled() || silentLoginDone) {
            mayRetry = false;
            emit signalStatusAuthenticating();
            authenticateSecond();
            return silentLoginDone;
        }
        emit signalStatusAuthenticating();
        // Any failure of the silent step, including missing global credentials, only leads to the
        // interactive step below.
        try {
            authenticateFirst();
            return true;
        } catch (...) {
            ZLOG_DEBUG("ReceiverSecurityContext::CreateSenderProxy authenticateFirst() threw an exception.");
        }
        // The interactive attempt gets a new context, and that context has no receiver registered
        // yet, so both steps are repeated.
        closeContext();
        openContext();
        registerReceiver();
        mayRetry = false;
        authenticateSecond();
        return false;
    } catch (const BadSenderSecurityContextException& e) {
        // This status reaches the caller unchanged; other bad statuses are reported as a failed
        // login with status Success.
        if (e.getSecurityStatus() == RaskConsoleEnabled)
            throw;
        ZLOG_ERROR("ReceiverSecurityContext::CreateSenderProxy: " << e);
        closeContext();
        throw NotAuthenticatedException("Receiver could not be authenticated.", Success);
    } catch (const AuthenticationCancelledException& e) {
        ZLOG_ERROR("ReceiverSecurityContext::CreateSenderProxy " << e);
        closeContext();
        throw;
    } catch (const ZyrUtilities::Exception& e) {
        // Takes in the NotAuthenticatedException of the login steps, so what leaves here carries
        // LogonDenied whatever status it had before.
        ZLOG_ERROR("ReceiverSecurityContext::CreateSenderProxy " << e);
        closeContext();
        throw NotAuthenticatedException("Receiver could not be authenticated.", LogonDenied);
    } catch (...) {
        ZLOG_ERROR("ReceiverSecurityContext::CreateSenderProxy: Unhandled exception.");
        closeContext();
        throw NotAuthenticatedException("Receiver could not be authenticated.", Success);
    }
}

void ReceiverSecurityContext::openContext()
{
    std::string id;
    const SecurityStatus status = m_senderSecurityIntf->OpenContext(id);
    if (status != Success) {
        ZLOG_DEBUG("ReceiverSecurityContext::openContext, BadSenderSecurityContextException");
        throw BadSenderSecurityContextException("Sender security context failure.", status);
    }
    createRecord(id);
    ZLOG_DEBUG("ReceiverSecurityContext::openContext - Opened context#: " << utf8(id));
}

void ReceiverSecurityContext::createRecord(const std::string& id)
{
    // The context id must be in Ice's string form of an identity, "name" or "category/name";
    // stringToIdentity throws on a malformed one.
    const Ice::Identity identity = Ice::stringToIdentity(id);
    const std::string local =
        ZyrUtilities::IceProxyBuilder::getLocalIpAddressFromConnection(m_senderSecurityIntf->ice_getConnection());
    // Widens the address byte by byte, which is correct only because an IP address in text form is
    // plain ASCII.
    m_contextRecord.reset(new SecurityContextRecord(identity, std::wstring(local.begin(), local.end())));
}

// The reference points into the record and is valid only until closeContext or the next
// openContext replaces it. Without an open context this throws rather than sending an empty id.
const std::string& ReceiverSecurityContext::contextId() const
{
    if (!m_contextRecord)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    return m_contextRecord->contextId();
}

// Does nothing when no context is open, so error paths and the destructor can call it without
// checking. The local record is dropped even when the sender reports a failure or cannot be
// reached.
void ReceiverSecurityContext::closeContext()
{
    if (!m_contextRecord)
        return;
    const std::string id = m_contextRecord->contextId();
    if (m_isSenderReachable) {
        try {
            const SecurityStatus status = m_senderSecurityIntf->CloseContext(id);
            if (status != Success) {
                ZLOG_ERROR("ReceiverSecurityContext::closeContext - Unable to close context#: " << utf8(id));
                ZLOG_DEBUG("ReceiverSecurityContext::closeContext - Closed context#: " << utf8(id));
            }
        } catch (const IceUtil::Exception& e) {
            ZLOG_DEBUG("ReceiverSecurityContext::closeContext " << e);
            // Later calls skip the remote close, so they do not wait for another time-out on a
            // dead connection.
            m_isSenderReachable = false;
        }
    }
    m_contextRecord.reset();
}

void ReceiverSecurityContext::registerReceiver()
{
    try {
        const Ice::Identity identity = m_receiverIntf->ice_getIdentity();
        // A oneway call does not wait for a reply, so an error on the sender's side is not seen
        // here; local Ice errors are only logged. With the default router the whole proxy is
        // passed, otherwise just the identity.
        const ISenderSecurityIntfPrx oneway = ISenderSecurityIntfPrx::uncheckedCast(m_senderSecurityIntf->ice_oneway());
        if (isDefaultRouterEnabled())
            oneway->registerReceiverAsProxy(contextId(), m_receiverIntf);
        else
            oneway->registerReceiver(contextId(), identity);
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSecurityContext::registerReceiver " << e);
    }
}

Sender::ISenderIntfPrx ReceiverSecurityContext::authorize()
{
    Sender::ISenderIntfPrx sender;
    const SecurityStatus status = m_senderSecurityIntf->Authorize(contextId(), sender);
    if (status != Success) {
        ZLOG_DEBUG("ReceiverSecurityContext::authorize, NotAuthorizedException");
        throw NotAuthorizedException("Receiver not authorized to connect.", status);
    }
    ZLOG_DEBUG("ReceiverSecurityContext::authorize - SenderSecurityContext::Authorize returned: "
               << static_cast<int>(status) << " (0x" << std::hex << static_cast<int>(status) << std::dec
               << ")");
    return sender;
}

// Virtual so that a login method can opt out of the global credentials; the PAM variant returns
// false.
bool ReceiverSecurityContext::useGlobalUsernamePassword()
{
    return GlobalCredentials::isSet();
}

void ReceiverSecurityContext::authenticateFirst()
{
    // The throw is the normal way to the interactive step: loginForPass catches it and goes on to
    // authenticateSecond.
    if (!useGlobalUsernamePassword())
        throw NotAuthenticatedException("Receiver could not be authenticated.", Success);
    ZLOG_DEBUG("ReceiverSecurityContext::authenticateFirst - use global credentials.");
    authenticateGlobalUsernamePassword();
}

void ReceiverSecurityContext::authenticateGlobalUsernamePassword()
{
    GlobalCredentials::Copy credentials;
    if (!GlobalCredentials::get(credentials))
        throw NotAuthenticatedException("Receiver could not be authenticated.",
                                        Success); // cleared by another thread meanwhile
    authenticateUserDomainPassword(credentials.domain, credentials.user, credentials.password);
}

void ReceiverSecurityContext::authenticateSecond()
{
    bool result = false;
    std::string entry;
    std::string password;
    ScopedSecretWipe wipe(password);
    // The connected slot must finish before emit returns, as with a direct connection, because the
    // locals are passed by reference and read right after. With no slot connected, result stays
    // false and the login counts as cancelled.
    emit signalGetUsernamePassword(m_hostName, result, entry, password);
    if (!result)
        throw AuthenticationCancelledException();
    authenticateUserDomainPassword(extractDomainName(entry), extractUserName(entry), password);
}

void ReceiverSecurityContext::authenticateUserDomainPassword(std::string domain, std::string user,
                                                             std::string password)
{
    // Wipes this function's copy on every way out, including the throws below.
    ScopedSecretWipe wipe(password);
    const SecurityStatus status =
        m_senderSecurityIntf->AuthenticateUserDomainPassword(contextId(), user, domain, password);
    switch (status) {
    case Success:
        m_contextRecord->setAuthenticated();
        return;
    case LogonDenied:
        ZLOG_DEBUG("ReceiverSecurityContext::authenticateUserDomainPassword - LogonDenied.");
        throw NotAuthenticatedException("Receiver could not be authenticated.", LogonDenied);
    case PasswordChangeRequired:
        ZLOG_DEBUG("ReceiverSecurityContext::authenticateUserDomainPassword: authentication failed - "
                   "PasswordChangeRequired");
        // On success changePassword calls back into this function with the new password, and it is
        // that inner call that marks the record authenticated.
        changePassword(domain, user, password);
        return;
    default:
        ZLOG_DEBUG("ReceiverSecurityContext::authenticateUserDomainPassword: authentication failed - "
                   "securityStatus = "
                   << static_cast<int>(status));
        throw BadSenderSecurityContextException("Sender security context failure.", status);
    }
}

// Repeats the prompt until the sender accepts the new password, the user cancels, or the sender
// answers with a status other than the two handled as retries. The parameters are copies, since
// each round overwrites them with what the user entered.
void ReceiverSecurityContext::changePassword(std::string domain, std::string user, std::string oldPassword)
{
    std::string newPassword;
    ScopedSecretWipe wipe(oldPassword, newPassword);
    emit signalPasswordChangeRequired();
    bool result = false;
    for (;;) {
        // Rebuilt each round from the last entry, so the prompt shows the user name as last typed.
        std::string entry = constructDomainUserString(domain, user);
        emit signalGetNewPassword(m_hostName, result, entry, oldPassword, newPassword);
        domain = extractDomainName(entry);
        user = extractUserName(entry);
        if (!result)
            throw AuthenticationCancelledException();

        const SecurityStatus status =
            m_senderSecurityIntf->changePassword(contextId(), user, domain, oldPassword, newPassword);
        if (status == Success) {
            // A changed password does not log in by itself, so the login is repeated with it in
            // the same context.
            authenticateUserDomainPassword(domain, user, newPassword);
            return;
        }
        // Only the new password was rejected, so the old one is kept and offered again in the next
        // prompt.
        if (status == NewPasswordTooShort) {
            SecretWipe::wipe(newPassword);
            emit signalNewPasswordTooShort();
            continue;
        }
        // Here the old password is wrong as well, so both are emptied and must be typed again.
        if (status == OldPasswordInvalid) {
            SecretWipe::wipe(newPassword);
            SecretWipe::wipe(oldPassword);
            emit signalOldPasswordInvalid();
            continue;
        }
        // The record stays unauthenticated; the sender's authorisation decides.
        emit signalPasswordChangeFailure();
        return;
    }
}

// Shared translation of a login status for calls that need no password change: returns only on
// Success, and throws otherwise. otherLine may be null, which suppresses the log line for statuses
// other than LogonDenied.
void ReceiverSecurityContext::applyLoginStatus(SecurityStatus status, const char* deniedLine,
                                               const char* otherLine)
{
    if (status == Success) {
        m_contextRecord->setAuthenticated();
        return;
    }
    if (status == LogonDenied) {
        ZLOG_DEBUG(deniedLine);
        throw NotAuthenticatedException("Receiver could not be authenticated.", LogonDenied);
    }
    if (otherLine)
        ZLOG_DEBUG(otherLine << static_cast<int>(status));
    throw BadSenderSecurityContextException("Sender security context failure.", status);
}

// Splits at the first backslash: "CORP\alice" gives "CORP", while "alice" or "alice@corp" gives an
// empty domain.
std::string ReceiverSecurityContext::extractDomainName(const std::string& entry) const
{
    const std::string::size_type slash = entry.find('\\');
    return slash == std::string::npos ? std::string() : entry.substr(0, slash);
}

// Counterpart of extractDomainName: "CORP\alice" gives "alice", an entry without a backslash is
// returned whole, and "A\B\C" gives "B\C".
std::string ReceiverSecurityContext::extractUserName(const std::string& entry) const
{
    const std::string::size_type slash = entry.find('\\');
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

// Joins what the two functions above split. An empty domain adds no backslash, so "\alice" comes
// back as "alice".
std::string ReceiverSecurityContext::constructDomainUserString(const std::string& domain,
                                                               const std::string& user) const
{
    return domain.empty() ? user : domain + "\\" + user;
}

} // namespace SecurityNS
