#include "IceTralvicEndpoint.h"

#include <Ice/Communicator.h>
#include <Ice/Endpoint.h>
#include <Ice/Initialize.h>
#include <Ice/Properties.h>
#include <Ice/Proxy.h>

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

// The transport of the proxy's first endpoint as Ice's own parser reads the
// proxy text (a quoted identity may hold any character); empty when Ice
// refuses the text or the proxy names no endpoint. A communicator of its own,
// with the TLS transport loaded, does the parsing and goes again.
std::string parsedTransport(const std::string& proxy)
{
    try {
        Ice::InitializationData data;
        data.properties = Ice::createProperties();
        data.properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
        data.properties->setProperty("Ice.Default.EncodingVersion", "1.0");
        data.properties->setProperty("Ice.Warn.Endpoints", "0");
        Ice::CommunicatorHolder communicator(data);
        const Ice::ObjectPrx parsed = communicator->stringToProxy(proxy);
        if (!parsed)
            return std::string();
        const Ice::EndpointSeq endpoints = parsed->ice_getEndpoints();
        if (endpoints.empty())
            return std::string();
        const std::string endpoint = endpoints.front()->toString();
        return endpoint.substr(0, endpoint.find(' '));
    } catch (const std::exception&) {
        return std::string();
    }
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
    if (!m_Parsed || m_ParsedProxy != m_Proxy) {
        m_ParsedProxy = m_Proxy;
        m_ParsedTransport = parsedTransport(m_Proxy);
        m_Parsed = true;
    }
    if (!m_ParsedTransport.empty())
        return m_ParsedTransport;
    // A text Ice refuses (or without an endpoint): the transport after the
    // first "-t:", the proxy's mode option and its endpoint.
    return markedValue(m_Proxy, "-t:", 3, false, "tcp");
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
