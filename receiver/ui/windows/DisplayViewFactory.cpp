#include "DisplayViewFactory.h"

#include "DisplayView.h"
#include "QtCursorFactory.h"

namespace Receiver {

std::unique_ptr<Cursors::ICursorFactory> DisplayViewFactory::createCursorFactory()
{
    return std::make_unique<Cursors::QtCursorFactory>();
}

ISessionDisplayView* DisplayViewFactory::createDisplayView(IReceiverSession& session, const char* name,
                                                          DisplayModel* model)
{
    return new DisplayView(session, nullptr, name, model);
}

} // namespace Receiver
