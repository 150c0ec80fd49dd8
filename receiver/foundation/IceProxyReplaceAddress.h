#pragma once

#include "IIceProxyTransform.h"

#include <string>

namespace ZyrUtilities {

// Proxy transform: the host of the first endpoint replaced by an address, later endpoints dropped.
class IceProxyReplaceAddress final : public IIceProxyTransform
{
public:
    explicit IceProxyReplaceAddress(const std::string& address) : m_address(address) {}
    Ice::ObjectPrx transform(const Ice::ObjectPrx& proxy) override;
    virtual ~IceProxyReplaceAddress() = default;

private:
    const std::string m_address;
};

} // namespace ZyrUtilities
