/*
 * Walks an X server's window tree depth first from the root's children and remembers a viewable
 * window of the wanted size under the wanted title. A subtree counts as inside once a window of
 * that name is met on the way down. Unviewable windows end their branch.
 */
#include "SessionWindowSearch.h"

#include <functional>
#include <vector>

#include <X11/Xlib.h>

namespace TestSupport {

namespace {

std::string windowName(Display* display, Window window)
{
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return std::string();
    const std::string text(name);
    XFree(name);
    return text;
}

std::vector<Window> children(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &list, &count) && list) {
        result.assign(list, list + count);
        XFree(list);
    }
    return result;
}

} // namespace

unsigned long findSessionView(Display* display, const std::string& title, int width, int height)
{
    Window found = 0;
    std::function<void(Window, bool)> walk = [&](Window window, bool inside) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) ||
            attributes.map_state != IsViewable)
            return;
        inside = inside || windowName(display, window) == title;
        // A later match replaces an earlier one, and a parent is tested before its children, so
        // the innermost of two equal-sized nested windows wins.
        if (inside && attributes.width == width && attributes.height == height)
            found = window;
        for (Window child : children(display, window))
            walk(child, inside);
    };
    for (Window top : children(display, DefaultRootWindow(display)))
        walk(top, false);
    return found;
}

} // namespace TestSupport
