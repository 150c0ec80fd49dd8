#pragma once

#include "IIceProxyTransform.h"

#include <Ice/Connection.h>

namespace ZyrUtilities {

// Proxy transform: a copy of the endpoints naming the connection's local address, put in front.
class IceProxyInsertLocalAddress final : public IIceProxyTransform
{
public:
    explicit IceProxyInsertLocalAddress(const Ice::ConnectionPtr& connection) : m_connection(connection) {}
    Ice::ObjectPrx transform(const Ice::ObjectPrx& proxy) override;
    virtual ~IceProxyInsertLocalAddress() = default;

private:
    const Ice::ConnectionPtr m_connection;
};

} // namespace ZyrUtilities
