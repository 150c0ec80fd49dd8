#include "X11Helper.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

// The helper's connection and target window, and the lock around every use.
struct HelperState
{
    std::mutex mutex;
    Display* display = nullptr;
    Window target = 0;
};

HelperState& state()
{
    static HelperState s;
    return s;
}

// The helper's connection once open, for the error handler of any thread.
std::atomic<Display*> g_helperDisplay{nullptr};
// The handler that was installed before the trap of the running operation.
std::atomic<XErrorHandler> g_previousErrorHandler{nullptr};

// Other programs' windows come and go between two requests: on the helper's
// connection an error about a window that has gone is expected and dropped;
// every other error, and every error of another connection, goes to the
// handler that was installed before.
int dropVanishedWindowErrors(Display* display, XErrorEvent* error)
{
    if (display == g_helperDisplay.load()
        && (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch))
        return 0;
    const XErrorHandler previous = g_previousErrorHandler.load();
    return previous ? previous(display, error) : 0;
}

// Installs the handler above for one operation of the helper (the helper's
// lock is held) and takes it away again once the replies to the operation's
// requests, and so their errors, have come in.
class ErrorTrap final
{
public:
    ErrorTrap() { g_previousErrorHandler = XSetErrorHandler(dropVanishedWindowErrors); }
    ~ErrorTrap()
    {
        if (Display* display = g_helperDisplay.load())
            XSync(display, False);
        XSetErrorHandler(g_previousErrorHandler.load());
        g_previousErrorHandler = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
};

// Opens the connection when there is none; the lock is held.
Display* openLocked()
{
    HelperState& s = state();
    if (!s.display) {
        s.display = XOpenDisplay(std::getenv("DISPLAY"));
        g_helperDisplay = s.display;
    }
    return s.display;
}

bool nameMatches(Display* display, Window window, const std::string& name)
{
    char* windowName = nullptr;
    if (!XFetchName(display, window, &windowName) || !windowName)
        return false;
    const bool match = name == windowName;
    XFree(windowName);
    return match;
}

// The children of window, bottom to top; empty when the query fails.
struct Children
{
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    Children(Display* display, Window window)
    {
        if (!XQueryTree(display, window, &root, &parent, &list, &count)) {
            list = nullptr;
            count = 0;
        }
    }
    ~Children()
    {
        if (list)
            XFree(list);
    }
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;
};

Window findLocked(const std::string& name)
{
    Display* display = openLocked();
    return display ? X11Helper::FindWindowByName(display, name) : 0;
}

// A window-manager request about window (a client message to the root).
void sendToWindowManager(Display* display, Window window, const char* request, long first, long second = 0)
{
    const Atom type = XInternAtom(display, request, False);
    if (type == None)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void minimizeLocked(Display* display, Window window)
{
    sendToWindowManager(display, window, "WM_CHANGE_STATE", IconicState);
    XSync(display, True);
}

// Asks an EWMH window manager to activate window for the user (source 2, a
// pager's request): a window manager that guards against focus stealing
// ignores a plain raise of another program's window (openbox does for the
// receiver's). Without such a window manager nobody reads the message.
void activateLocked(Display* display, Window window)
{
    sendToWindowManager(display, window, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

bool isViewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Up to 128 longs of a 32-bit root property; false when it is absent, has
// bytes left over or another format. data is freed by the caller with XFree.
bool readRootLongs(Display* display, const char* atomName, unsigned long** data, unsigned long* count)
{
    const Atom atom = XInternAtom(display, atomName, True);
    if (atom == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long after = 0;
    unsigned char* bytes = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 128, False, AnyPropertyType, &type,
                           &format, count, &after, &bytes) != Success)
        return false;
    if (type == None || after != 0 || format != 32) {
        if (bytes)
            XFree(bytes);
        return false;
    }
    // Xlib hands 32-bit properties back as longs.
    *data = reinterpret_cast<unsigned long*>(bytes);
    return true;
}

} // namespace

bool X11Helper::OpenDisplay()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    return openLocked() != nullptr;
}

X11Helper::XWindow X11Helper::FindWindowByName(Display* display, const std::string& name)
{
    const Window root = RootWindow(display, 0);
    {
        Children children(display, root);
        for (unsigned i = 0; i < children.count; ++i)
            if (nameMatches(display, children.list[i], name))
                return children.list[i];
    }
    return FindChildWindowByName(display, root, name);
}

X11Helper::XWindow X11Helper::FindChildWindowByName(Display* display, XWindow parent, const std::string& name)
{
    Children children(display, parent);
    for (unsigned i = 0; i < children.count; ++i) {
        if (nameMatches(display, children.list[i], name))
            return children.list[i];
        if (const Window found = FindChildWindowByName(display, children.list[i], name))
            return found;
    }
    return 0;
}

bool X11Helper::WindowExists(const std::string& name)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    return findLocked(name) != 0;
}

bool X11Helper::IsWindowUnmapped(const std::string& name)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    const Window window = findLocked(name);
    if (!window)
        return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(state().display, window, &attributes))
        return false;
    return attributes.map_state == IsUnmapped;
}

void X11Helper::RaiseWindowByName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    if (const Window window = findLocked(name)) {
        XRaiseWindow(state().display, window);
        // A shown window is activated as well, so that the raise takes
        // effect; an iconified one is only restacked and stays iconified.
        if (isViewable(state().display, window))
            activateLocked(state().display, window);
        XSync(state().display, True);
    }
}

void X11Helper::MinimizeWindowByName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    if (const Window window = findLocked(name))
        minimizeLocked(state().display, window);
}

void X11Helper::MinimizeWindow(XWindow window)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    if (Display* display = openLocked())
        minimizeLocked(display, window);
}

void X11Helper::SelectTargetWindowByName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    HelperState& s = state();
    s.target = findLocked(name);
    if (s.target) {
        XRaiseWindow(s.display, s.target);
        XSync(s.display, True);
    }
}

bool X11Helper::HasTargetWindow()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    return state().target != 0;
}

void X11Helper::GetTargetWindowGeometry(int* x, int* y, int* width, int* height)
{
    *x = *y = *width = *height = 0;
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    HelperState& s = state();
    if (!s.target || !openLocked())
        return;
    Window current = s.target;
    for (;;) {
        Window root = 0;
        int wx = 0, wy = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        if (!XGetGeometry(s.display, current, &root, &wx, &wy, &w, &h, &border, &depth))
            return;
        *x += wx;
        *y += wy;
        *width = static_cast<int>(w);
        *height = static_cast<int>(h);
        Children children(s.display, current);
        if (!children.parent || children.parent == children.root)
            return;
        current = children.parent;
    }
}

void X11Helper::MoveTargetWindow(int x, int y)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    HelperState& s = state();
    if (!s.target || !openLocked())
        return;
    XMoveWindow(s.display, s.target, x, y);
    XSync(s.display, True);
}

void X11Helper::WarpPointer(int x, int y)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    Display* display = openLocked();
    if (!display)
        return;
    const Window root = RootWindow(display, 0);
    XWarpPointer(display, root, root, 0, 0, 0, 0, x, y);
    XSync(display, True);
}

namespace {

// The pointer's root position and modifier and button mask; false without a display.
bool queryPointerLocked(int* x, int* y, unsigned* mask)
{
    Display* display = openLocked();
    if (!display)
        return false;
    Window root = 0, child = 0;
    int winX = 0, winY = 0;
    return XQueryPointer(display, RootWindow(display, 0), &root, &child, x, y, &winX, &winY, mask);
}

} // namespace

void X11Helper::GetPointerPosition(int* x, int* y)
{
    *x = *y = 0;
    unsigned mask = 0;
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    queryPointerLocked(x, y, &mask);
}

bool X11Helper::IsButton1Pressed()
{
    int x = 0, y = 0;
    unsigned mask = 0;
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    return queryPointerLocked(&x, &y, &mask) && (mask & Button1Mask);
}

bool X11Helper::IsCapsLockOn()
{
    int x = 0, y = 0;
    unsigned mask = 0;
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    return queryPointerLocked(&x, &y, &mask) && (mask & LockMask);
}

bool X11Helper::IsCapsLockKey(unsigned keycode)
{
    if (keycode < 8 || keycode > 255)
        return false;
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    Display* display = openLocked();
    return display && XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0) == XK_Caps_Lock;
}

void X11Helper::GetWorkArea(int* x, int* y, int* width, int* height)
{
    *x = 0;
    *y = 26;
    *width = 1280;
    *height = 973;
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    Display* display = openLocked();
    if (!display)
        return;

    unsigned long desktop = 0;
    unsigned long* data = nullptr;
    unsigned long count = 0;
    if (readRootLongs(display, "_NET_CURRENT_DESKTOP", &data, &count)) {
        if (count > 0)
            desktop = data[0];
        XFree(data);
    }
    if (!readRootLongs(display, "_NET_WORKAREA", &data, &count))
        return;
    // Four values per desktop; a desktop without its four keeps the fallback.
    if (desktop < count / 4) {
        *x = static_cast<int>(data[4 * desktop]);
        *y = static_cast<int>(data[4 * desktop + 1]);
        *width = static_cast<int>(data[4 * desktop + 2]);
        *height = static_cast<int>(data[4 * desktop + 3]);
    }
    XFree(data);
}

namespace {

void setOverrideRedirectLocked(Display* display, Window window, bool on)
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = on ? True : False;
    XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
}

} // namespace

void X11Helper::SetOverrideRedirect(XWindow window, bool on)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    if (Display* display = openLocked())
        setOverrideRedirectLocked(display, window, on);
}

void X11Helper::SetTargetOverrideRedirect(bool on)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ErrorTrap trap;
    HelperState& s = state();
    if (s.target && openLocked())
        setOverrideRedirectLocked(s.display, s.target, on);
}
