#pragma once

#include <Ice/Proxy.h>

namespace ZyrUtilities {

// One step of an IceProxyBuilder chain: makes a new proxy from the current one.
// Transforms never change after construction, so one may serve several builders;
// they are owned through std::shared_ptr made of their concrete type, which destroys
// them through that type, so the interface needs no virtual destructor.
class IIceProxyTransform
{
public:
    virtual Ice::ObjectPrx transform(const Ice::ObjectPrx& proxy) = 0;

protected:
    ~IIceProxyTransform() = default;
};

} // namespace ZyrUtilities
