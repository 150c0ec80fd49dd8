#include "DisplayViewFactory.h"

#include "DisplayView.h"
#include "IReceiverSession.h"
#include "QtCursorFactory.h"

namespace Receiver {

std::unique_ptr<Cursors::ICursorFactory> DisplayViewFactory::createCursorFactory()
{
    return std::make_unique<Cursors::QtCursorFactory>();
}

ISessionDisplayView* DisplayViewFactory::createDisplayView(IReceiverSession& session, DisplayModel* model)
{
    return new DisplayView(session, nullptr, session.objectName().toLatin1().constData(), model);
}

} // namespace Receiver
