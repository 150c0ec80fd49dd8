/*
 * Collects endpoint transforms in a list and sends a proxy through them, each one working on the
 * result of the one before. The add methods only store; the work happens in buildProxy. The static
 * helpers need no builder: they edit host and port in a proxy's text, or read an address out of a
 * connection's description, leaving the text work to IceProxyText.
 */
#include "IceProxyBuilder.h"

#include "IceProxyAppendLocalAddress.h"
#include "IceProxyInsertLocalAddress.h"
#include "IceProxyLocalConnectionFilter.h"
#include "IceProxyOrderedSelection.h"
#include "IceProxyPublishedEndpoints.h"
#include "IceProxyReplaceAddress.h"
#include "IceProxyText.h"

#include <Ice/LocalException.h>

#include <cctype>

namespace ZyrUtilities {

namespace {

// The host is pasted into the proxy text, where a blank would end the value early and a quote
// would shift the quoting. Colons may pass, because hostToken quotes them.
void checkHost(const std::string& host)
{
    bool bad = host.empty();
    for (char c : host)
        if (std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'')
            bad = true;
    if (bad)
        throw Ice::ProxyParseException(__FILE__, __LINE__, "invalid host `" + host + "'");
}

void checkPort(const std::string& port)
{
    bool bad = port.empty() || port.size() > 5;
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            bad = true;
    // The earlier tests shield std::stoul, which sees one to five digits only and so cannot throw.
    // "65536" passes them and fails here on range.
    if (bad || std::stoul(port) > 65535)
        throw Ice::ProxyParseException(__FILE__, __LINE__, "invalid port `" + port + "'");
}

} // namespace

IceProxyBuilder::IceProxyBuilder(const Ice::ObjectPrx& proxy) : m_proxy(proxy) {}

void IceProxyBuilder::addOrderedSelection()
{
    m_transforms.push_back(std::make_shared<IceProxyOrderedSelection>());
}

void IceProxyBuilder::addReplaceAddress(const std::string& address)
{
    m_transforms.push_back(std::make_shared<IceProxyReplaceAddress>(address));
}

void IceProxyBuilder::addPublishedEndpoints(const std::string& endpoints)
{
    m_transforms.push_back(std::make_shared<IceProxyPublishedEndpoints>(endpoints));
}

// The connection is only held here; its address is read when buildProxy runs the transform.
void IceProxyBuilder::addAppendLocalAddress(const Ice::ConnectionPtr& connection)
{
    m_transforms.push_back(std::make_shared<IceProxyAppendLocalAddress>(connection));
}

void IceProxyBuilder::addInsertLocalAddress(const Ice::ConnectionPtr& connection)
{
    m_transforms.push_back(std::make_shared<IceProxyInsertLocalAddress>(connection));
}

void IceProxyBuilder::addLocalConnectionFilter(const Ice::ConnectionPtr& connection)
{
    m_transforms.push_back(std::make_shared<IceProxyLocalConnectionFilter>(connection));
}

// m_proxy stays as it was, so the method can be called again and runs the whole chain anew.
Ice::ObjectPrx IceProxyBuilder::buildProxy() const
{
    Ice::ObjectPrx proxy = m_proxy;
    for (const std::shared_ptr<IIceProxyTransform>& transform : m_transforms)
        proxy = transform->transform(proxy);
    return proxy;
}

Ice::ObjectPrx IceProxyBuilder::replaceHostAndPort(const Ice::ObjectPrx& proxy, const std::string& host,
                                                   const std::string& port)
{
    checkHost(host);
    checkPort(port);
    std::vector<std::string> parts = IceProxyText::split(proxy->ice_toString());
    const std::string token = IceProxyText::hostToken(host);
    // Entry 0 is the identity part and must stay untouched, hence the start at 1. Without
    // endpoints the loop does nothing.
    for (std::size_t i = 1; i < parts.size(); ++i)
        parts[i] = IceProxyText::replaceHostAndPort(parts[i], token, port);
    return IceProxyText::rebuild(proxy, IceProxyText::join(parts));
}

Ice::ObjectPrx IceProxyBuilder::replaceHostAndPort(const Ice::ObjectPrx& proxy, const std::string& host,
                                                   unsigned int port)
{
    return replaceHostAndPort(proxy, host, std::to_string(port));
}

std::string IceProxyBuilder::getLocalIpAddressFromConnection(const Ice::ConnectionPtr& connection)
{
    return IceProxyText::addressFromDescription(connection->toString(), "local address = ");
}

std::string IceProxyBuilder::getRemoteIpAddressFromConnection(const Ice::ConnectionPtr& connection)
{
    return IceProxyText::addressFromDescription(connection->toString(), "remote address = ");
}

} // namespace ZyrUtilities
