/*
 * Makes a parentless DisplayView over the given session and model and returns it through the
 * interface the session uses.
 */
#include "DisplayViewFactory.h"

#include "DisplayView.h"

namespace Receiver {

ISessionDisplayView* DisplayViewFactory::createDisplayView(IReceiverSession& session, const char* name,
                                                          DisplayModel* model)
{
    return new DisplayView(session, nullptr, name, model);
}

} // namespace Receiver
