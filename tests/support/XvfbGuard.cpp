#include "XvfbGuard.h"

#include <X11/Xlib.h>

namespace TestSupport {

bool haveXDisplay()
{
    static const bool have = [] {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        XCloseDisplay(display);
        return true;
    }();
    return have;
}

} // namespace TestSupport
