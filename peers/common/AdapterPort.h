#pragma once

#include <Ice/ObjectAdapter.h>

namespace TestPeer {

// The port the adapter listens on (the system's choice when it was asked for port
// 0); 0 when it has no IP endpoint. Any thread.
int listeningPort(const Ice::ObjectAdapterPtr& adapter);

} // namespace TestPeer
