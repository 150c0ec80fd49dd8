/*
 * Starts openbox and holds the caller until windows on the display really get frames. The proof is
 * a probe window whose parent changes from the root window to another one. Each probe uses its own
 * X connection and is destroyed afterwards, and the start repeats probes until one succeeds or
 * time runs out.
 */
#include "FramingWindowManager.h"

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

namespace TestSupport {

bool FramesWindows(const std::string& display, int timeoutMs)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    const Window root = DefaultRootWindow(x);
    const Window probe = XCreateSimpleWindow(x, root, 10, 10, 50, 50, 0, 0, 0);
    XMapWindow(x, probe);
    XSync(x, False);
    bool framed = false;
    // Only the sleeps are counted: 500 ms allows 25 queries and lasts slightly longer in real
    // time. A timeout of 0 gives false without a query.
    for (int waited = 0; !framed && waited < timeoutMs; waited += 20) {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x, probe, &rootReturn, &parent, &children, &count)) {
            framed = parent != root;
            // Xlib allocates the child list even though only the parent is wanted here.
            if (children)
                XFree(children);
        }
        if (!framed)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(x, probe);
    XCloseDisplay(x);
    return framed;
}

std::unique_ptr<ChildProcess> StartFramingWindowManager(const std::string& display, const std::string& directory)
{
    const std::string program = findProgram("openbox");
    if (program.empty())
        return nullptr;
    auto openbox = std::make_unique<ChildProcess>(
        program, std::vector<std::string>{"--sm-disable"},
        std::map<std::string, std::string>{{"DISPLAY", display},
                                           {"HOME", directory},
                                           {"XDG_CONFIG_HOME", directory + "/.config"},
                                           {"XDG_CACHE_HOME", directory + "/.cache"}},
        directory, directory);
    // A probe that openbox dropped while starting is followed by a new one.
    if (!openbox->waitFor([&] { return FramesWindows(display, 500); }, 20000))
        return nullptr;
    return openbox;
}

} // namespace TestSupport
