#pragma once

#include <Ice/Communicator.h>
#include <Ice/Initialize.h>

namespace Receiver {

// Makes the receiver's main communicator (its link to the senders) from data:
// when the properties load the IceSSL plug-in, the plug-in gets the link's own
// OpenSSL context (TlsLinkContext, from the same properties) before it
// initialises; the plug-ins then start as Ice.InitPlugins says. Other
// communicators of the process (the automation hook's) keep IceSSL's own.
// Main thread, once. Throws what Ice::initialize throws, and
// Ice::PluginInitializationException for IceSSL.* values the context refuses;
// nothing is left running after a throw.
Ice::CommunicatorPtr initializeReceiverCommunicator(Ice::InitializationData data);

} // namespace Receiver
