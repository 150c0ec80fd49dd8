/*
 * Gives each way a connection attempt can fail its own type, so that a catch can tell a cancelled
 * prompt, a refused login and a refused authorisation apart without reading the message. The text
 * goes to the common base class; a status or error id stays in the derived object, unchanged.
 */
#include "AuthenticationCancelledException.h"
#include "BadSenderSecurityContextException.h"
#include "ConnectExceptions.h"
#include "NotAuthenticatedException.h"
#include "NotAuthorizedException.h"
#include "SecurityContextException.h"

namespace SecurityNS {

// Carries no status, since the user and not the sender ended the attempt.
AuthenticationCancelledException::AuthenticationCancelledException()
    : ZyrUtilities::Exception("Authentication cancelled.")
{
}

AuthenticationCancelledException::~AuthenticationCancelledException() = default;

BadSenderSecurityContextException::BadSenderSecurityContextException(const std::string& message,
                                                                     SecurityStatus status)
    : ZyrUtilities::Exception(message), m_status(status)
{
}

BadSenderSecurityContextException::~BadSenderSecurityContextException() = default;

SecurityStatus BadSenderSecurityContextException::getSecurityStatus() const
{
    return m_status;
}

// LogonDenied stands for a refused login, Success for an authenticateFirst that tried none, so a
// catcher must not read Success as logged in.
NotAuthenticatedException::NotAuthenticatedException(const std::string& message,
                                                     SecurityStatus status)
    : ZyrUtilities::Exception(message), m_status(status)
{
}

NotAuthenticatedException::~NotAuthenticatedException() = default;

SecurityStatus NotAuthenticatedException::getSecurityStatus() const
{
    return m_status;
}

NotAuthorizedException::NotAuthorizedException(const std::string& message, SecurityStatus status)
    : ZyrUtilities::Exception(message), m_status(status)
{
}

NotAuthorizedException::~NotAuthorizedException() = default;

SecurityStatus NotAuthorizedException::getSecurityStatus() const
{
    return m_status;
}

SecurityContextException::SecurityContextException(const std::string& message, int errorId)
    : ZyrUtilities::Exception(message), m_errorId(errorId)
{
}

// As the first virtual member defined outside the class, this destructor makes GCC and Clang place
// the class's vtable in this object file.
SecurityContextException::~SecurityContextException() = default;

int SecurityContextException::getErrorId() const
{
    // Every failure raised by throwIfTrue gives 0 here, so only the message tells those apart.
    return m_errorId;
}

} // namespace SecurityNS

namespace ZyrUtilities {

// Thrown when a sender has no OpenContext2; there is no status to carry, because the operation
// never ran.
OperationNotSupportedException::OperationNotSupportedException()
    : Exception("Operation not supported.")
{
}

OperationNotSupportedException::~OperationNotSupportedException() = default;

// The text does not name the authenticator, so a catcher that wants to report the id must have it
// already.
AuthenticatorNotFoundException::AuthenticatorNotFoundException() : Exception("Authenticator not found.")
{
}

AuthenticatorNotFoundException::~AuthenticatorNotFoundException() = default;

} // namespace ZyrUtilities
