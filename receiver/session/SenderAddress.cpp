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

bool parsePort(const std::string& text, unsigned int& port)
{
    if (text.empty() || text.size() > 5)
        return false;
    unsigned long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = static_cast<unsigned int>(value);
    return true;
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

bool SenderAddress::parse(const QString& text, std::string& host, unsigned int& port)
{
    const std::string input = text.trimmed().toStdString();
    std::string h;
    std::string p;
    if (!input.empty() && input.front() == '[') {
        const std::size_t close = input.find(']');
        if (close == std::string::npos)
            return false;
        h = input.substr(1, close - 1);
        const std::string rest = input.substr(close + 1);
        if (!isIpv6(h))
            return false;
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            p = rest.substr(1);
            if (p.empty())
                return false;
        }
    } else if (isIpv6(input)) {
        h = input;  // a bare IPv6 address carries no port
    } else {
        const std::size_t colon = input.find(':');
        h = input.substr(0, colon);
        if (colon != std::string::npos) {
            p = input.substr(colon + 1);
            if (p.empty())
                return false;
        }
        if (isIpv6(h) || !isValidHost(h))
            return false;
    }
    unsigned int value = DefaultPort;
    if (!p.empty() && !parsePort(p, value))
        return false;
    host = h;
    port = value;
    return true;
}

std::string SenderAddress::endpointHost(const std::string& host)
{
    return host.find(':') != std::string::npos ? "\"" + host + "\"" : host;
}

} // namespace Receiver
