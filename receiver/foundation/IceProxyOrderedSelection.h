#pragma once

#include "IIceProxyTransform.h"

namespace ZyrUtilities {

// Proxy transform: endpoint selection set to ordered, so the endpoints are tried in the order they stand.
class IceProxyOrderedSelection final : public IIceProxyTransform
{
public:
    Ice::ObjectPrx transform(const Ice::ObjectPrx& proxy) override;
};

} // namespace ZyrUtilities
