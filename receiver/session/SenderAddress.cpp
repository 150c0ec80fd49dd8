/*
 * Checks a sender's host text and quotes it where an Ice endpoint needs it.
 */
#include "SenderAddress.h"

#include <arpa/inet.h>

#include <cctype>

namespace Receiver {

namespace {

bool isHostNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool isIpv6(const std::string& text)
{
    if (text.find(':') == std::string::npos)
        return false;
    unsigned char address[16];
    return inet_pton(AF_INET6, text.c_str(), address) == 1;
}

} // namespace

bool SenderAddress::isValidHost(const std::string& host)
{
    if (isIpv6(host))
        return true;
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.')
        return false;
    for (char c : host)
        if (!isHostNameChar(c))
            return false;
    return true;
}

std::string SenderAddress::endpointHost(const std::string& host)
{
    // Ice reads an unquoted colon as an endpoint separator.
    return host.find(':') != std::string::npos ? "\"" + host + "\"" : host;
}

} // namespace Receiver
