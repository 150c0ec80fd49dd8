/*
 * Keeps one process-wide factory pointer, which install replaces and current hands out; after a
 * null install, current throws.
 */
#include "IDisplayViewFactory.h"

#include "Exception.h"

#include <atomic>

namespace Receiver {

namespace {
std::atomic<IDisplayViewFactory*> g_installedFactory{nullptr};
} // namespace

void IDisplayViewFactory::install(IDisplayViewFactory* factory)
{
    g_installedFactory.store(factory);
}

IDisplayViewFactory& IDisplayViewFactory::current()
{
    // Loaded once, so the pointer tested is the one returned.
    IDisplayViewFactory* factory = g_installedFactory.load();
    if (!factory)
        throw ZyrUtilities::Exception("IDisplayViewFactory::current: no display view factory installed");
    return *factory;
}

} // namespace Receiver
