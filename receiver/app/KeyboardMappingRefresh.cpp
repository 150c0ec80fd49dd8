/*
 * Rebuilds a MappingNotify event from the change's three fields and passes it to Xlib, which then
 * renews its cached map; a null display is ignored.
 */
#include "KeyboardMappingRefresh.h"

#include <X11/Xlib.h>

namespace Receiver {

void refreshKeyboardMapping(Display* display, const KeyboardMappingChange& change)
{
    if (!display)
        return;
    XMappingEvent event{};
    event.type = MappingNotify;
    event.display = display;
    event.request = change.request;
    event.first_keycode = change.firstKeycode;
    event.count = change.count;
    XRefreshKeyboardMapping(&event);
}

} // namespace Receiver
