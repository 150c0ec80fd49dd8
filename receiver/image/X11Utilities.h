#pragma once

#include <string>

typedef struct _XDisplay Display;

namespace Utilities {

// Questions about an X display connection that decide how bitmaps are made.
// Any thread; each call makes at most a few requests on the given connection.
class X11Utilities final
{
public:
    X11Utilities() = delete;

    // True when the display's server runs on this machine (by its name).
    static bool isLocalDisplay(Display* display);
    // The same decision on a display name such as ":0", "unix:0.0" or
    // "host:10": the host part (up to the first ':') is empty, "local",
    // "localhost", "unix", "shmlink", a socket path, this machine's host name,
    // or a name whose canonical form is that of this machine's host name.
    static bool isLocalDisplayName(const std::string& displayName);
    // True when the server offers the MIT-SHM extension.
    static bool isMitShmExt(Display* display);
    // True when MIT-SHM answers its version query and offers shared pixmaps.
    static bool isMitShmPixmap(Display* display);
};

} // namespace Utilities
