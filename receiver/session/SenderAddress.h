#pragma once

#include <QString>

#include <string>

namespace Receiver {

// A sender's host and port as the user typed them, checked strictly: a host name
// (letters, digits, '-', '.', '_'), an IPv4 address, or an IPv6 address in
// brackets ("[::1]:5900") or bare ("::1", then without a port), optionally
// followed by ':' and a decimal port 1..65535. No blank, quote or option text can
// reach an Ice endpoint through it. Plain value; any thread.
class SenderAddress final
{
public:
    static constexpr unsigned int DefaultPort = 42966;

    // False for anything else; host and port are then left untouched.
    static bool parse(const QString& text, std::string& host, unsigned int& port);
    // True for a host (without port) that parse would accept.
    static bool isValidHost(const std::string& host);
    // The host as an Ice endpoint's -h value (IPv6 quoted).
    static std::string endpointHost(const std::string& host);
};

} // namespace Receiver
