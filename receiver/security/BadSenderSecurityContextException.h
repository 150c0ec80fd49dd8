#pragma once

#include "SecurityStatusException.h"

namespace SecurityNS {

// The sender answered a status that the sequence does not handle:
// "Sender security context failure." with that status (10: its console is in use).
class BadSenderSecurityContextException : public SecurityStatusException
{
public:
    explicit BadSenderSecurityContextException(SecurityStatus status);
    ~BadSenderSecurityContextException() override;
};

} // namespace SecurityNS
