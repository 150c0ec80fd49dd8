#pragma once

#include "ConnectExceptions.h"
#include "ConnectionFailureException.h"
#include "Exception.h"

namespace ZyrUtilities {

// The sender's host name did not resolve: "DNS Lookup failed.".
class DnsLookupFailureException final : public Exception
{
public:
    DnsLookupFailureException() : Exception("DNS Lookup failed.") {}
};

// The connection attempt to the sender timed out: "Connection timed out.".
class ConnectTimeoutException final : public Exception
{
public:
    ConnectTimeoutException() : Exception("Connection timed out.") {}
};

// Any other Ice failure while talking to the sender: "Unhandled Ice Exception".
class UnhandledIceException final : public Exception
{
public:
    UnhandledIceException() : Exception("Unhandled Ice Exception") {}
};

// A host text that is no plain host name or address: "Invalid sender address.".
class InvalidSenderAddressException final : public Exception
{
public:
    InvalidSenderAddressException() : Exception("Invalid sender address.") {}
};

} // namespace ZyrUtilities
