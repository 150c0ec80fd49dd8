/*
 * Tells tests what the X display offers and makes windows on it. The two probes open a connection
 * of their own and close it again, while openDisplay() and mapUnmanagedWindow() leave closing and
 * destroying to the caller. Whether a display exists is asked once per program and remembered.
 */
#include "XvfbGuard.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>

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

bool windowManagerRuns()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XWindowAttributes root{};
    // One client at a time may hold the redirect, so its bit in the combined mask of the clients
    // gives a window manager away.
    const bool managed = XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
                         (root.all_event_masks & SubstructureRedirectMask) != 0;
    XCloseDisplay(display);
    return managed;
}

unsigned long mapUnmanagedWindow(Display* display, int x, int y, unsigned width, unsigned height,
                                 unsigned long background, WindowPixels pixels)
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = background;
    const int screen = DefaultScreen(display);
    const Window window = XCreateWindow(
        display, RootWindow(display, screen), x, y, width, height, 0, DefaultDepth(display, screen),
        InputOutput, DefaultVisual(display, screen), CWOverrideRedirect | CWBackPixel, &attributes);
    // Redirected before it is mapped, so its pixels do not reach the screen.
    if (pixels == WindowPixels::OffScreen)
        XCompositeRedirectWindow(display, window, CompositeRedirectManual);
    XMapWindow(display, window);
    // Waits until the server has handled the requests above, the mapping included.
    XSync(display, False);
    return window;
}

} // namespace TestSupport
