#include "AuthenticationCancelledException.h"
#include "BadSenderSecurityContextException.h"
#include "ConnectExceptions.h"
#include "NotAuthenticatedException.h"
#include "NotAuthorizedException.h"
#include "SecurityContextException.h"

namespace SecurityNS {

SecurityStatusException::SecurityStatusException(const std::string& message, SecurityStatus status)
    : ZyrUtilities::Exception(message), m_status(status)
{
}

SecurityStatusException::~SecurityStatusException() = default;

SecurityStatus SecurityStatusException::getSecurityStatus() const
{
    return m_status;
}

AuthenticationCancelledException::AuthenticationCancelledException()
    : ZyrUtilities::Exception("Authentication cancelled.")
{
}

AuthenticationCancelledException::~AuthenticationCancelledException() = default;

BadSenderSecurityContextException::BadSenderSecurityContextException(SecurityStatus status)
    : SecurityStatusException("Sender security context failure.", status)
{
}

BadSenderSecurityContextException::~BadSenderSecurityContextException() = default;

NotAuthenticatedException::NotAuthenticatedException(SecurityStatus status)
    : SecurityStatusException("Receiver could not be authenticated.", status)
{
}

NotAuthenticatedException::~NotAuthenticatedException() = default;

NotAuthorizedException::NotAuthorizedException(SecurityStatus status)
    : SecurityStatusException("Receiver not authorized to connect.", status)
{
}

NotAuthorizedException::~NotAuthorizedException() = default;

SecurityContextException::SecurityContextException(const std::string& message, int errorId)
    : ZyrUtilities::Exception(message), m_errorId(errorId)
{
}

SecurityContextException::~SecurityContextException() = default;

int SecurityContextException::getErrorId() const
{
    return m_errorId;
}

} // namespace SecurityNS

namespace ZyrUtilities {

OperationNotSupportedException::OperationNotSupportedException()
    : Exception("Operation not supported.")
{
}

OperationNotSupportedException::~OperationNotSupportedException() = default;

AuthenticatorNotFoundException::AuthenticatorNotFoundException() : Exception("Authenticator not found.")
{
}

AuthenticatorNotFoundException::~AuthenticatorNotFoundException() = default;

} // namespace ZyrUtilities
