#pragma once

#include <Ice/Properties.h>

#include <string>

namespace Receiver {

class UserProperties;

// The property set of the receiver's main Ice communicator: built-in values, the
// router branch from the Network.Router.* settings, then the Ice configuration file
// when it exists (its properties replace the built-in ones). The caller layers the
// command line's Ice options over the result (Ice::createProperties(argc, argv, set)).
// Main thread, once, before the communicator exists.

// The Ice configuration file: "/etc/opt/vadidurarizu/tralvic/config".
std::string iceConfigFilePath();

// Builds the set from table and the file at configPath. Throws what Ice throws
// (a configuration file that exists but cannot be read).
Ice::PropertiesPtr buildIceProperties(const UserProperties& table, const std::string& configPath);

// The start-up form: the process-wide settings table and iceConfigFilePath(). Any
// failure writes "main: Unhandled Exception." to standard error and ends the
// process with status 1. Never returns a null handle.
Ice::PropertiesPtr initIceProperties();

} // namespace Receiver
