#pragma once

#include <string>

namespace EsTest {

// The enterprise directory reaches its service at a fixed port and reads its
// Ice properties from a fixed file under /etc/opt. The test program therefore
// runs in a network namespace of its own (its own loopback, so that the port is
// free of every other run on the machine) and a mount namespace of its own with
// an empty /etc/opt in memory, which the tests write the properties file into.
// Called first in main, while the program has a single thread.
void enterServiceNamespaces();

// Empty when the program runs in those namespaces; else why it does not.
const std::string& serviceNamespacesUnavailable();

} // namespace EsTest
