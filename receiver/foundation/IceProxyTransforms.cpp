// The transforms of IceProxyBuilder's chain.
#include "IceProxyAppendLocalAddress.h"
#include "IceProxyBuilder.h"
#include "IceProxyInsertLocalAddress.h"
#include "IceProxyLocalConnectionFilter.h"
#include "IceProxyOrderedSelection.h"
#include "IceProxyPublishedEndpoints.h"
#include "IceProxyReplaceAddress.h"
#include "IceProxyText.h"
#include "Logger.h"

#include <Ice/Endpoint.h>

namespace ZyrUtilities {

namespace {

// The endpoint with the value of its first "-h" replaced; unchanged without one.
std::string withHost(const std::string& endpoint, const std::string& host)
{
    std::size_t option = 0, begin = 0, end = 0;
    // findHost hands back the range of the value alone, so "-h" and the blanks before it survive
    // in the first piece.
    if (!IceProxyText::findHost(endpoint, option, begin, end))
        return endpoint;
    return endpoint.substr(0, begin) + IceProxyText::hostToken(host) + endpoint.substr(end);
}

} // namespace

// A proxy's text does not carry its endpoint selection. A later transform that rebuilds from text
// therefore falls back to the communicator's default, so this one has to be added after those.
Ice::ObjectPrx IceProxyOrderedSelection::transform(const Ice::ObjectPrx& proxy)
{
    return proxy->ice_endpointSelection(Ice::Ordered);
}

// Endpoints ahead of the first one with a host are kept unchanged. For "id:opaque-part:tcp -h a -p
// 1:tcp -h b -p 2" and address c, the kept list ends with "tcp -h c -p 1".
Ice::ObjectPrx IceProxyReplaceAddress::transform(const Ice::ObjectPrx& proxy)
{
    const std::vector<std::string> parts = IceProxyText::split(proxy->ice_toString());
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::size_t option = 0, begin = 0, end = 0;
        if (IceProxyText::findHost(parts[i], option, begin, end)) {
            // This endpoint, with the new host, is the last one kept.
            std::vector<std::string> kept(parts.begin(), parts.begin() + static_cast<long>(i));
            kept.push_back(withHost(parts[i], m_address));
            return IceProxyText::rebuild(proxy, IceProxyText::join(kept));
        }
    }
    // No endpoint has a host to replace. The text is still parsed again, so settings outside it
    // take the communicator's defaults.
    return IceProxyText::rebuild(proxy, proxy->ice_toString());
}

Ice::ObjectPrx IceProxyPublishedEndpoints::transform(const Ice::ObjectPrx& proxy)
{
    // Returns the proxy itself, and this check also makes published.back() valid further down.
    if (m_endpoints.empty())
        return proxy;
    std::vector<std::string> parts = IceProxyText::split(proxy->ice_toString());
    if (parts.size() == 1)
        return IceProxyText::rebuild(proxy, parts[0] + ':' + m_endpoints);
    // In front of the existing endpoints, with a separating colon of its own.
    std::string published = m_endpoints;
    // join adds a colon after this entry; a second one would leave an empty endpoint between them.
    if (published.back() == ':')
        published.pop_back();
    parts.insert(parts.begin() + 1, published);
    return IceProxyText::rebuild(proxy, IceProxyText::join(parts));
}

Ice::ObjectPrx IceProxyAppendLocalAddress::transform(const Ice::ObjectPrx& proxy)
{
    const std::string local = IceProxyBuilder::getLocalIpAddressFromConnection(m_connection);
    // Nothing to add when the address is unknown or an endpoint already names it, which keeps
    // repeated runs from piling up copies.
    if (local.empty() || IceProxyText::namesHost(proxy, local))
        return proxy;
    std::vector<std::string> parts = IceProxyText::split(proxy->ice_toString());
    if (parts.size() == 1)
        return IceProxyText::rebuild(proxy, parts[0]);
    const std::string copy = withHost(parts.back(), local);
    // An unchanged copy means the last endpoint has no "-h" value, and appending it would only
    // repeat that endpoint.
    if (copy == parts.back())
        return IceProxyText::rebuild(proxy, IceProxyText::join(parts));
    parts.push_back(copy);
    return IceProxyText::rebuild(proxy, IceProxyText::join(parts));
}

Ice::ObjectPrx IceProxyInsertLocalAddress::transform(const Ice::ObjectPrx& proxy)
{
    const std::string local = IceProxyBuilder::getLocalIpAddressFromConnection(m_connection);
    if (local.empty() || IceProxyText::namesHost(proxy, local))
        return proxy;
    const std::vector<std::string> parts = IceProxyText::split(proxy->ice_toString());
    if (parts.size() == 1)
        return IceProxyText::rebuild(proxy, parts[0]);
    // A copy of the whole endpoint list, whose first host becomes the local
    // address, stands in front of the unchanged list.
    std::vector<std::string> result(1, parts[0]);
    bool replaced = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // Only the first endpoint with a host is edited. Endpoints A, B become A', B, A, B, where
        // A' names the local address.
        const std::string edited = replaced ? parts[i] : withHost(parts[i], local);
        // An endpoint without a host comes back unchanged, so the search moves on to the next one.
        replaced = replaced || edited != parts[i];
        result.push_back(edited);
    }
    result.insert(result.end(), parts.begin() + 1, parts.end());
    return IceProxyText::rebuild(proxy, IceProxyText::join(result));
}

Ice::ObjectPrx IceProxyLocalConnectionFilter::transform(const Ice::ObjectPrx& proxy)
{
    const std::string local = IceProxyBuilder::getLocalIpAddressFromConnection(m_connection);
    Ice::EndpointSeq kept;
    const Ice::EndpointSeq endpoints = proxy->ice_getEndpoints();
    for (const Ice::EndpointPtr& endpoint : endpoints) {
        // With no known local address every endpoint is kept, rather than all being dropped.
        if (local.empty() || IceProxyText::hostOf(endpoint) == local) {
            ZLOG_DEBUG("IceProxyLocalConnectionFilter::transform: keeping endpoint "
                       << utf8(endpoint->toString()));
            kept.push_back(endpoint);
        }
    }
    // Works on endpoint objects instead of text, so other proxy settings such as ordered selection
    // stay. If no endpoint matches, the list passed on is empty.
    return proxy->ice_endpoints(kept);
}

} // namespace ZyrUtilities
