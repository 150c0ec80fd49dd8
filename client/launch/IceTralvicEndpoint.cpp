#include "IceTralvicEndpoint.h"

namespace {

// The text that starts `skip` characters after the first marker, up to the
// next blank (or to the end); fallback when the marker is missing or the
// text ends before the value would start.
std::string markedValue(const std::string& proxy, const char* marker, size_t skip, bool toEnd,
                        const char* fallback)
{
    const size_t at = proxy.find(marker);
    if (at == std::string::npos || at + skip > proxy.size())
        return fallback;
    const size_t start = at + skip;
    if (toEnd)
        return proxy.substr(start);
    const size_t blank = proxy.find(' ', start);
    return proxy.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
}

} // namespace

IceTralvicEndpoint::~IceTralvicEndpoint()
{
    m_Proxy.clear();
}

void IceTralvicEndpoint::ParseLine(const std::string& line)
{
    m_Proxy = line;
    m_IsValid = false;
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return;
    const size_t first = line.find('"', equals + 1);
    const size_t last = line.rfind('"');
    if (first == std::string::npos || last == first)
        return;
    m_Proxy = line.substr(first + 1, last - first - 1);
    m_IsValid = true;
}

std::string IceTralvicEndpoint::GetIdentity() const
{
    return m_Proxy.substr(0, m_Proxy.find(' '));
}

std::string IceTralvicEndpoint::GetProtocol() const
{
    // The endpoint follows the proxy's options after the first ':' ("-t:ssl",
    // or "-t -e 1.0:ssl" as a receiver speaking encoding 1.0 writes it).
    return markedValue(m_Proxy, ":", 1, false, "tcp");
}

std::string IceTralvicEndpoint::GetHost() const
{
    return markedValue(m_Proxy, "-h", 3, false, "127.0.0.1");
}

std::string IceTralvicEndpoint::GetPort() const
{
    return markedValue(m_Proxy, "-p", 3, true, "10000");
}

std::string IceTralvicEndpoint::GetAdapterEndpoint() const
{
    return GetProtocol() + " -h " + GetHost();
}
