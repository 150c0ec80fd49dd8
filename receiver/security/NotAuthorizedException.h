#pragma once

#include "Exception.h"

#include <ISecurityIntf.h>

#include <string>

namespace SecurityNS {

// The sender refused the session after the login: "Receiver not authorized to
// connect." with the status of Authorize, or 0.
// Thrown on a connect thread, caught by the session.
class NotAuthorizedException : public ZyrUtilities::Exception
{
public:
    NotAuthorizedException(const std::string& message, SecurityStatus status);
    ~NotAuthorizedException() override;

    virtual SecurityStatus getSecurityStatus() const;

private:
    SecurityStatus m_status;
};

} // namespace SecurityNS
