#pragma once

// The proxy of the receiver's IIceApp object, shared by every receiver
// session of the process: made on first use from the endpoint reader's proxy
// text with a checked cast (which asks the receiver for the type), released
// when the last receiver session leaves the receiver. Static members only.
//
// Threads: made during a session's start-up under the receiver-library lock;
// an internal lock guards the holder, never held across a call to the
// receiver (two threads that reach it at once may both ask; the first answer
// is kept). Destroy never waits for the receiver. A copy handed out stays
// usable after Destroy (the receiver may be gone by then).

#include "IceTralvicTypeInfo.h"

class IceTralvicEndpoint;

class LumoAppProxySingleton final
{
public:
    LumoAppProxySingleton() = delete;

    // A copy of the shared proxy, made now when there is none (empty while no
    // receiver has announced itself, or when the receiver's object is not an
    // IIceApp; the next call tries again). Throws what stringToProxy and
    // checkedCast throw.
    static ZyrTralvic::IIceAppPrx GetInstance();
    // Releases the proxy and forgets the endpoint reader; a proxy being made
    // meanwhile is not kept. Any thread.
    static void Destroy();

    static void SetEndpoint(IceTralvicEndpoint* endpoint);
};
