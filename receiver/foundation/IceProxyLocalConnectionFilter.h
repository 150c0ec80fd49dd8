#pragma once

#include "IIceProxyTransform.h"

#include <Ice/Connection.h>

namespace ZyrUtilities {

// Proxy transform: only the endpoints whose host is the connection's local address kept.
class IceProxyLocalConnectionFilter final : public IIceProxyTransform
{
public:
    explicit IceProxyLocalConnectionFilter(const Ice::ConnectionPtr& connection) : m_connection(connection) {}
    Ice::ObjectPrx transform(const Ice::ObjectPrx& proxy) override;
    virtual ~IceProxyLocalConnectionFilter() = default;

private:
    const Ice::ConnectionPtr m_connection;
};

} // namespace ZyrUtilities
