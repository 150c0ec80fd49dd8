#pragma once

#include "Exception.h"

namespace SecurityNS {

// The user cancelled a credentials or new-password prompt: "Authentication cancelled.".
class AuthenticationCancelledException : public ZyrUtilities::Exception
{
public:
    AuthenticationCancelledException();
    ~AuthenticationCancelledException() override;
};

} // namespace SecurityNS
