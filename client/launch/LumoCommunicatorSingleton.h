#pragma once

// The one Ice communicator through which the client talks to the receiver's
// automation interface, shared by every receiver session of the process.
// Made on first use from the endpoint reader of the automation client that
// set up last (SSL with anonymous Diffie-Hellman when the receiver's
// endpoint is ssl), destroyed when the last receiver session leaves the
// receiver. Static members only; no object is made.
//
// Threads: made and destroyed under the receiver-library lock; an internal
// lock also keeps two threads from making it twice. Close takes no launcher
// lock: it is the client's end for sessions stuck on the receiver.

#include <Ice/Communicator.h>

class IceTralvicEndpoint;

class LumoCommunicatorSingleton final
{
public:
    LumoCommunicatorSingleton() = delete;

    // The shared communicator; made now when there is none. Throws what
    // Ice::initialize throws.
    static Ice::CommunicatorPtr GetInstance();
    // Shuts the communicator down, waits for that, destroys it and forgets it
    // and the endpoint reader. Throws IceUtil::NullHandleException without one.
    static void Destroy();
    // The client's end, for sessions whose calls the receiver does not
    // answer: destroys the communicator now (every call in flight fails) and
    // makes none from now on (GetInstance throws
    // Ice::CommunicatorDestroyedException). Any thread.
    static void Close();

    // The reader the next communicator takes its transport and certificate
    // directory from (not owned).
    static void SetEndpoint(IceTralvicEndpoint* endpoint);
    static IceTralvicEndpoint* GetEndpoint();
};
