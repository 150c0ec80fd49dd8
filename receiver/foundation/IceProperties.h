#pragma once

#include <Ice/Properties.h>

namespace Receiver {

// The property set of the receiver's main Ice communicator: built-in values, the
// router branch from the Network.Router.* settings of the process-wide settings
// table, then the Ice configuration file "/etc/opt/vadidurarizu/tralvic/config"
// when it exists (its properties replace the built-in ones). The caller layers
// the command line's Ice options over the result (Ice::createProperties(argc,
// argv, set)). Main thread, once, before the communicator exists. An exception
// of the empty set's creation reaches the caller; any failure after it (a
// configuration file that exists but cannot be read) writes "main: Unhandled
// Exception." to standard error and ends the process with status 1. Never
// returns a null handle.
Ice::PropertiesPtr initIceProperties();

} // namespace Receiver
