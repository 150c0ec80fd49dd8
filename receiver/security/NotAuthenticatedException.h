#pragma once

#include "Exception.h"

#include <ISecurityIntf.h>

#include <string>

namespace SecurityNS {

// The receiver could not log in: "Receiver could not be authenticated." with status
// 0 (no login possible) or 1 (the sender's refusal).
// Thrown on a connect thread, caught by the session.
class NotAuthenticatedException : public ZyrUtilities::Exception
{
public:
    NotAuthenticatedException(const std::string& message, SecurityStatus status);
    ~NotAuthenticatedException() override;

    virtual SecurityStatus getSecurityStatus() const;

private:
    SecurityStatus m_status;
};

} // namespace SecurityNS
