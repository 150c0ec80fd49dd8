/*
 * Starts the work before waiting for it, so callers may keep it on their stack.
 */
#include "GuiThreadHop.h"

#include "CustomEventInvoker.h"
#include "CustomEventObject.h"

namespace ZyrTralvic {

void runOnGuiThread(ZyrUtilities::CustomEventObject& work, QEvent* event)
{
    ZyrUtilities::CustomEventInvoker::invoke(&work, event);
    work.wait();
}

} // namespace ZyrTralvic
