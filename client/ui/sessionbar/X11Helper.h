#pragma once

// The client's Xlib operations on other programs' windows (the receiver's
// session windows), on the pointer, the Caps Lock state and the desktop's work
// area, over an X connection of its own, separate from Qt's.
//
// Threads: the window, pointer and Caps Lock operations run on the GUI thread;
// GetWorkArea also runs on connection threads (the rdesktop launcher's
// geometry, under the process mutex). The one connection and the target window
// are process-wide; every operation holds the helper's own lock for its whole
// use of them, so no two threads ever use the connection at once.
//
// Errors about windows that vanished between two requests (BadWindow,
// BadDrawable, BadMatch) are dropped on the helper's connection while one of
// its operations runs; every other error, and every error of another
// connection, reaches the Xlib error handler installed before.
//
// The connection is opened from DISPLAY by the first operation that needs one
// and stays open until the process ends; while no display can be opened each
// operation tries again and does nothing (queries answer "not found", false,
// zeros or the fallback work area).

#include <string>

typedef struct _XDisplay Display;

class X11Helper
{
public:
    using XWindow = unsigned long; // Xlib's Window

    virtual ~X11Helper() = default;

    // Opens the connection when there is none yet. False while none can be opened.
    static bool OpenDisplay();

    // The first window named exactly name (WM_NAME, same bytes): a child of the
    // screen 0 root first, then depth first through the whole tree. 0 when
    // none. The connection is the caller's (Xlib, any connection).
    static XWindow FindWindowByName(Display* display, const std::string& name);
    static XWindow FindChildWindowByName(Display* display, XWindow parent, const std::string& name);

    static bool WindowExists(const std::string& name);
    // A window of that name exists and is unmapped (an iconified window is).
    static bool IsWindowUnmapped(const std::string& name);
    // Raises the window; a shown window is also activated (_NET_ACTIVE_WINDOW)
    // for window managers that ignore a raise of another program's window.
    // An iconified window is only restacked: it stays iconified.
    static void RaiseWindowByName(const std::string& name);
    static void MinimizeWindowByName(const std::string& name);
    // The ICCCM iconify request (WM_CHANGE_STATE, IconicState) to the root.
    static void MinimizeWindow(XWindow window);

    // The target window of the pointer-driven move: found and raised, or 0.
    static void SelectTargetWindowByName(const std::string& name);
    static bool HasTargetWindow();
    // The target's position in root coordinates and the size of its top-level
    // ancestor (the window manager's frame where there is one); zeros without
    // a target.
    static void GetTargetWindowGeometry(int* x, int* y, int* width, int* height);
    static void MoveTargetWindow(int x, int y);

    static void WarpPointer(int x, int y);
    static void GetPointerPosition(int* x, int* y);
    static bool IsButton1Pressed();
    static bool IsCapsLockOn();
    // Whether the X key code's first keysym is Caps Lock (key events of Qt carry
    // the X key code as their native scan code).
    static bool IsCapsLockKey(unsigned keycode);

    // The current desktop's work area from the root's _NET_WORKAREA; the
    // fallback (0, 26, 1280, 973) when the property or the desktop's entry is
    // missing or malformed.
    static void GetWorkArea(int* x, int* y, int* width, int* height);

    static void SetOverrideRedirect(XWindow window, bool on);
    static void SetTargetOverrideRedirect(bool on);
};
