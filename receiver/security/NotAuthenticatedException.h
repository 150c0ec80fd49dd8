#pragma once

#include "SecurityStatusException.h"

namespace SecurityNS {

// The receiver could not log in: "Receiver could not be authenticated." with status
// 0 (no login possible) or the sender's refusal (1, or the status of a failed
// password change).
class NotAuthenticatedException : public SecurityStatusException
{
public:
    explicit NotAuthenticatedException(SecurityStatus status);
    ~NotAuthenticatedException() override;
};

} // namespace SecurityNS
