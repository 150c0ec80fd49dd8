#pragma once

#include <Ice/Current.h>
#include <Ice/ObjectAdapter.h>
#include <Ice/Proxy.h>

#include <functional>

namespace ZyrTralvic {

// How the automation servants come into and leave the automation adapter: every
// session, control panel and virtual display is registered under a fresh UUID
// identity by its creator, which keeps no reference, and leaves through its own
// Destroy. Automation dispatch thread.

// Registers the servant that make returns and gives its proxy (no remote check).
// Out of memory: the ERROR line "<where>: Out of memory!" and
// IIceOutOfMemoryException; any other failure, Ice's included: the ERROR line
// "<where>: Unhandled exception!" and IIceFailedException.
Ice::ObjectPrx registerServant(const Ice::ObjectAdapterPtr& adapter, const std::function<Ice::ObjectPtr()>& make,
                               const char* where);

// Removes the servant that current addresses from current's adapter. A failure
// writes the DEBUG line "<servantClass>::Destroy: " with the Ice exception (or
// "Unspecified exception!") and raises IIceFailedException.
void removeCalledServant(const Ice::Current& current, const char* servantClass);

} // namespace ZyrTralvic
