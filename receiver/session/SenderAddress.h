#pragma once

#include <string>

namespace Receiver {

// The check of a sender's host before it becomes an Ice endpoint: a host name
// (letters, digits, '-', '.', '_'), an IPv4 address or a bare IPv6 address. No
// blank, quote or option text can reach an Ice endpoint through it. Plain
// functions; any thread.
class SenderAddress final
{
public:
    // True for a host (without port) of that form.
    static bool isValidHost(const std::string& host);
    // The host as an Ice endpoint's -h value (IPv6 quoted).
    static std::string endpointHost(const std::string& host);
};

} // namespace Receiver
