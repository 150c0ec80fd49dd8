#pragma once

#include "SecurityStatusException.h"

namespace SecurityNS {

// The sender refused the session after the login: "Receiver not authorized to
// connect." with the status of Authorize, or 0.
class NotAuthorizedException : public SecurityStatusException
{
public:
    explicit NotAuthorizedException(SecurityStatus status);
    ~NotAuthorizedException() override;
};

} // namespace SecurityNS
