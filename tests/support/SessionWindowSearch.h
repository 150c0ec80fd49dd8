#pragma once

#include <string>

typedef struct _XDisplay Display;

namespace TestSupport {

// Finds a receiver's session window on an X server from outside the receiver:
// the deepest viewable window of width x height below the top-level window
// whose name is title (the host text), i.e. the window's display view.
// Returns its id, or 0 when there is none yet. Windows that vanish while the
// search runs are skipped, whatever the display's X error handler does.
// Caller's thread, its own display connection.
unsigned long findSessionView(Display* display, const std::string& title, int width, int height);

} // namespace TestSupport
