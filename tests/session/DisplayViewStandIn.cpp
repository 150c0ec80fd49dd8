#include "DisplayViewStandIn.h"

#include "ICursorFactory.h"

#include <atomic>

namespace Receiver {

DisplayViewStandIn::DisplayViewStandIn(IReceiverSession&, DisplayModel*) {}

void DisplayViewStandIn::setup(int&, int&) {}

std::unique_ptr<Cursors::ICursorFactory> DisplayViewStandInFactory::createCursorFactory()
{
    return nullptr;
}

ISessionDisplayView* DisplayViewStandInFactory::createDisplayView(IReceiverSession& session, DisplayModel* model)
{
    return new DisplayViewStandIn(session, model);
}

namespace {
std::atomic<IDisplayViewFactory*> g_installedFactory{nullptr};
} // namespace

void IDisplayViewFactory::install(IDisplayViewFactory* factory)
{
    g_installedFactory.store(factory);
}

IDisplayViewFactory& IDisplayViewFactory::current()
{
    static DisplayViewStandInFactory standIn;
    IDisplayViewFactory* factory = g_installedFactory.load();
    return factory ? *factory : standIn;
}

} // namespace Receiver
