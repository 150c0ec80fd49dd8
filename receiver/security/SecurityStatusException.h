#pragma once

#include "Exception.h"

#include <ISecurityIntf.h>

#include <string>

namespace SecurityNS {

// Base of the security failures that carry the sender's status
// (BadSenderSecurityContextException, NotAuthenticatedException,
// NotAuthorizedException). Thrown on a connect thread, caught by the session.
class SecurityStatusException : public ZyrUtilities::Exception
{
public:
    SecurityStatusException(const std::string& message, SecurityStatus status);
    ~SecurityStatusException() override;

    virtual SecurityStatus getSecurityStatus() const;

private:
    SecurityStatus m_status;
};

} // namespace SecurityNS
