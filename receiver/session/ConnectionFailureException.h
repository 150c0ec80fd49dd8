#pragma once

#include "Exception.h"

namespace ZyrUtilities {

// A connection to a sender failed; the application's event loop tells it apart
// from other failures and runs on.
class ConnectionFailureException final : public Exception
{
public:
    ConnectionFailureException() : Exception("Connection failed.") {}
};

} // namespace ZyrUtilities
