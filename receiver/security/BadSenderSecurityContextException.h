#pragma once

#include "Exception.h"

#include <ISecurityIntf.h>

#include <string>

namespace SecurityNS {

// The sender answered a status that the sequence does not handle:
// "Sender security context failure." with that status (10: its console is in use).
// Thrown on a connect thread, caught by the session.
class BadSenderSecurityContextException : public ZyrUtilities::Exception
{
public:
    BadSenderSecurityContextException(const std::string& message, SecurityStatus status);
    ~BadSenderSecurityContextException() override;

    virtual SecurityStatus getSecurityStatus() const;

private:
    SecurityStatus m_status;
};

} // namespace SecurityNS
