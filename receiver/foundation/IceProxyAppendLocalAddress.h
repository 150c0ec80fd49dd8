#pragma once

#include "IIceProxyTransform.h"

#include <Ice/Connection.h>

namespace ZyrUtilities {

// Proxy transform: a copy of the last endpoint naming the connection's local address, appended.
class IceProxyAppendLocalAddress final : public IIceProxyTransform
{
public:
    explicit IceProxyAppendLocalAddress(const Ice::ConnectionPtr& connection) : m_connection(connection) {}
    Ice::ObjectPrx transform(const Ice::ObjectPrx& proxy) override;
    virtual ~IceProxyAppendLocalAddress() = default;

private:
    const Ice::ConnectionPtr m_connection;
};

} // namespace ZyrUtilities
