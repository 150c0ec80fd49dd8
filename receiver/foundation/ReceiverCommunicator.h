#pragma once

#include <Ice/Communicator.h>
#include <Ice/Initialize.h>

#include <functional>

typedef struct ssl_ctx_st SSL_CTX;

namespace Receiver {

// Makes the receiver's main communicator (its link to the senders) from data:
// when the properties load the IceSSL plug-in, the plug-in gets the link's own
// OpenSSL context (TlsLinkContext, from the same properties) before it
// initialises; the plug-ins then start as Ice.InitPlugins says. Everything
// else of data (its observer, its logger) goes to Ice as it is, and Ice's own
// thread pools dispatch the calls. Other communicators of the process (the
// automation hook's) keep IceSSL's own context.
// Main thread, once. Throws what Ice::initialize throws, and
// Ice::PluginInitializationException for IceSSL.* values the context refuses;
// nothing is left running after a throw.
Ice::CommunicatorPtr initializeReceiverCommunicator(Ice::InitializationData data);

// Builds an OpenSSL context from a communicator's properties; the IceSSL
// plug-in takes it over. Throws Ice::PluginInitializationException.
typedef std::function<SSL_CTX*(const Ice::PropertiesPtr&)> TlsContextMaker;

// The same with the context makeContext builds (the receiver's is
// TlsLinkContext::create; the loopback test sender adds its own write layer).
Ice::CommunicatorPtr initializeWithTlsContext(Ice::InitializationData data,
                                              const TlsContextMaker& makeContext);

} // namespace Receiver
