#pragma once

#include <string>

namespace TestSupport {

// Moves the calling process into a network namespace of its own whose only
// interface is a loopback that is up: every address of 127.0.0.0/8 is the
// process's own, so a fixed port there is free of every other program on the
// machine, and nothing else is reachable. Needs the right to administer the
// network (root). The calling process must have a single thread (a namespace
// entered later holds the calling thread only); programs started afterwards
// inherit it. Returns empty on success; else why none can be had here.
std::string enterOwnNetworkNamespace();

} // namespace TestSupport
