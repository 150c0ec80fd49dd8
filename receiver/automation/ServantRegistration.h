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

// Turns the exception being handled into the module's exception for where,
// after its ERROR line: out of memory gives "<where>: Out of memory!" and
// IIceOutOfMemoryException, any other failure (Ice's included) "<where>:
// Unhandled exception!" and IIceFailedException. Only inside a handler.
[[noreturn]] void failRegistration(const char* where);

// Registers the servant that make returns and gives its proxy, narrowed to Prx
// without a remote check; every failure of the three steps goes through
// failRegistration.
template <class Prx>
Prx registerServant(const Ice::ObjectAdapterPtr& adapter, const std::function<Ice::ObjectPtr()>& make,
                    const char* where)
{
    try {
        const Ice::ObjectPtr servant = make();
        if (!adapter)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        return Prx::uncheckedCast(adapter->addWithUUID(servant));
    } catch (...) {
        failRegistration(where);
    }
}

// Removes the servant that current addresses from current's adapter. A failure
// writes the DEBUG line "<servantClass>::Destroy: " with the Ice exception (or
// "Unspecified exception!") and raises IIceFailedException.
void removeCalledServant(const Ice::Current& current, const char* servantClass);

} // namespace ZyrTralvic
