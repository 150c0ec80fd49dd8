#pragma once

#include <Ice/Proxy.h>

namespace ZyrUtilities {

// One step of an IceProxyBuilder chain: makes a new proxy from the current one.
// Transforms never change after construction, so one may serve several builders;
// they are owned through std::shared_ptr.
class IIceProxyTransform
{
public:
    virtual ~IIceProxyTransform() = default;
    virtual Ice::ObjectPrx transform(const Ice::ObjectPrx& proxy) = 0;
};

} // namespace ZyrUtilities
