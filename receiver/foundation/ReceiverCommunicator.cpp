/*
 * Creates an Ice communicator whose IceSSL plug-in gets an OpenSSL context built from the
 * communicator's properties. Ice first loads the plug-ins without starting them, then the context
 * is handed over, and only then are they started. Without IceSSL in the properties the
 * communicator is made directly.
 */
#include "ReceiverCommunicator.h"

#include "TlsLinkContext.h"

#include <Ice/Plugin.h>
#include <Ice/Properties.h>
#include <IceSSL/OpenSSL.h>

namespace Receiver {

Ice::CommunicatorPtr initializeReceiverCommunicator(Ice::InitializationData data)
{
    return initializeWithTlsContext(std::move(data), &TlsLinkContext::create);
}

Ice::CommunicatorPtr initializeWithTlsContext(Ice::InitializationData data,
                                              const TlsContextMaker& makeContext)
{
    if (!data.properties || data.properties->getProperty("Ice.Plugin.IceSSL").empty())
        return Ice::initialize(data);
    // The plug-in takes a context only before it initialises.
    const std::string initPlugins = data.properties->getProperty("Ice.InitPlugins");
    // Unset counts as 1, so the plug-ins start; with 0 they stay unstarted, but the context is set
    // already.
    const bool startPlugins =
        data.properties->getPropertyAsIntWithDefault("Ice.InitPlugins", 1) > 0;
    // The caller's data shares this property object; the clone keeps the override below out of it.
    data.properties = data.properties->clone();
    data.properties->setProperty("Ice.InitPlugins", "0");
    const Ice::CommunicatorPtr communicator = Ice::initialize(data);
    try {
        communicator->getProperties()->setProperty("Ice.InitPlugins", initPlugins);
        const IceSSL::OpenSSL::PluginPtr plugin = IceSSL::OpenSSL::PluginPtr::dynamicCast(
            communicator->getPluginManager()->getPlugin("IceSSL"));
        if (plugin)
            plugin->setContext(makeContext(communicator->getProperties()));
        if (startPlugins)
            communicator->getPluginManager()->initializePlugins();
    } catch (...) {
        // Ends what Ice::initialize has started before the exception leaves.
        communicator->destroy();
        throw;
    }
    return communicator;
}

} // namespace Receiver
