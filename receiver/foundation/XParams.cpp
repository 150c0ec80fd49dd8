/*
 * Opens the X display and picks the visual and colormap for the application's windows. Each step
 * depends on the one before, and an early return leaves the remaining members at their null or
 * zero defaults, so callers must check what they get.
 */
#include "XParams.h"

#include "X11Utilities.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

namespace {

// The first visual of the list with this depth and class TrueColor, or null.
Visual* findTrueColor(const XVisualInfo* list, int count, int depth)
{
    for (int i = 0; i < count; ++i) {
        if (list[i].depth == depth && list[i].c_class == TrueColor)
            return list[i].visual;
    }
    return nullptr;
}

} // namespace

const char* requestedDisplayName(int argc, char** argv)
{
    // Stopping one short of the end keeps argv[i + 1] valid; a final "-display" without a value
    // falls through to the environment.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0)
            return argv[i + 1];
    }
    return std::getenv("DISPLAY");
}

XParams::XParams(int& argc, char** argv) : m_displayName(requestedDisplayName(argc, argv))
{
    m_display = XOpenDisplay(m_displayName);
    if (!m_display)
        return;
    Utilities::X11Utilities::initializeXlibraries(m_display);
    m_screen = DefaultScreen(m_display);
    m_rootWindow = RootWindow(m_display, m_screen);

    XVisualInfo pattern = {};
    int count = 0;
    XVisualInfo* list = XGetVisualInfo(m_display, VisualNoMask, &pattern, &count);
    if (!list)
        return;
    Visual* visual = findTrueColor(list, count, 24);
    if (!visual)
        visual = findTrueColor(list, count, 16);
    m_visual = visual;
    // A window needs a colormap made for its own visual; AllocNone is the only choice X accepts
    // for TrueColor.
    if (m_visual)
        m_colormap = XCreateColormap(m_display, m_rootWindow, static_cast<Visual*>(m_visual), AllocNone);
    XFree(list);
}
