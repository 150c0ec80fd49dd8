#include "XvfbGuard.h"

#include <X11/Xlib.h>

#include <unistd.h>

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

Display* openDisplay(const char* name)
{
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (Display* d = XOpenDisplay(name))
            return d;
        usleep(50000);
    }
    return nullptr;
}

} // namespace TestSupport
