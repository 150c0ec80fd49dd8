#pragma once

#include "IIceProxyTransform.h"

#include <string>

namespace ZyrUtilities {

// Proxy transform: an endpoint text put in front of the proxy's endpoints.
class IceProxyPublishedEndpoints final : public IIceProxyTransform
{
public:
    explicit IceProxyPublishedEndpoints(const std::string& endpoints) : m_endpoints(endpoints) {}
    Ice::ObjectPrx transform(const Ice::ObjectPrx& proxy) override;
    virtual ~IceProxyPublishedEndpoints() = default;

private:
    const std::string m_endpoints;
};

} // namespace ZyrUtilities
