#pragma once

#include "IIceProxyTransform.h"

#include <Ice/Connection.h>
#include <Ice/Proxy.h>

#include <memory>
#include <string>
#include <vector>

namespace ZyrUtilities {

// Rewrites Ice proxies: a chain of endpoint transforms applied in the order they
// were added, and the static host-and-port rewriting and connection-address
// reading that the sessions use. Rewritten text becomes a proxy again through the
// proxy's own communicator, so it keeps what its text form carries (identity,
// facet, mode, secure flag, endpoint options) and takes the communicator's
// defaults for the rest. A builder is used by one thread at a time; the static
// operations share nothing. A null proxy or connection raises
// IceUtil::NullHandleException; unparsable text, Ice::ProxyParseException.
class IceProxyBuilder final
{
public:
    explicit IceProxyBuilder(const Ice::ObjectPrx& proxy);

    void addOrderedSelection();
    void addReplaceAddress(const std::string& address);
    void addPublishedEndpoints(const std::string& endpoints);
    void addAppendLocalAddress(const Ice::ConnectionPtr& connection);
    void addInsertLocalAddress(const Ice::ConnectionPtr& connection);
    void addLocalConnectionFilter(const Ice::ConnectionPtr& connection);

    // The proxy after every transform; the builder's proxy when there is none.
    Ice::ObjectPrx buildProxy() const;

    // Points every endpoint at host and port; every other option stays. An IPv6
    // host is quoted as the proxy syntax needs. A host with blanks or quotes, or a
    // port that is not a number from 0 to 65535, raises Ice::ProxyParseException.
    static Ice::ObjectPrx replaceHostAndPort(const Ice::ObjectPrx& proxy, const std::string& host,
                                             const std::string& port);
    static Ice::ObjectPrx replaceHostAndPort(const Ice::ObjectPrx& proxy, const std::string& host,
                                             unsigned int port);

    // The local or remote IP address of a connection (IPv4 or IPv6, without the
    // port), read from its description; empty when it cannot be found.
    static std::string getLocalIpAddressFromConnection(const Ice::ConnectionPtr& connection);
    static std::string getRemoteIpAddressFromConnection(const Ice::ConnectionPtr& connection);

private:
    Ice::ObjectPrx m_proxy;
    std::vector<std::shared_ptr<IIceProxyTransform>> m_transforms;
};

} // namespace ZyrUtilities
