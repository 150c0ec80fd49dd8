#pragma once

#include "Exception.h"

namespace ZyrUtilities {

// The sender lacks an operation that the chosen logon needs: "Operation not supported.".
class OperationNotSupportedException : public Exception
{
public:
    OperationNotSupportedException();
    ~OperationNotSupportedException() override;
};

// The named authenticator plug-in is not offered by the sender: "Authenticator not found.".
class AuthenticatorNotFoundException : public Exception
{
public:
    AuthenticatorNotFoundException();
    ~AuthenticatorNotFoundException() override;
};

} // namespace ZyrUtilities
