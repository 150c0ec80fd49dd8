/*
 * Holds the result of a logon attempt as a comparable, printable value: runLogon fills it in, and
 * outcome builds the expected one.
 */
#pragma once

#include "ReceiverSecurityContext.h"

#include <ostream>
#include <string>

namespace SecurityTest {

// What CreateSenderProxy ended with: "proxy" or the exception's class, with its status.
struct LogonOutcome
{
    std::string what;
    int status = -1;
    Sender::ISenderIntfPrx proxy;
};

LogonOutcome runLogon(SecurityNS::ReceiverSecurityContext& context, const Receiver::IReceiverIntfPrx& receiver);

// The proxy is left out, so outcome("proxy"), whose proxy is null, equals a successful logon's
// result.
inline bool operator==(const LogonOutcome& a, const LogonOutcome& b)
{
    return a.what == b.what && a.status == b.status;
}

inline void PrintTo(const LogonOutcome& outcome, std::ostream* out)
{
    *out << outcome.what << "(" << outcome.status << ")";
}

inline LogonOutcome outcome(const std::string& what, int status = -1)
{
    return LogonOutcome{what, status, nullptr};
}

} // namespace SecurityTest
