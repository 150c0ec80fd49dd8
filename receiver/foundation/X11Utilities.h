#pragma once

// Brings Xlib in: include it after every Qt header (Xlib defines None, Bool, ...).
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace Utilities {

// Static X11 operations the bitmaps and the start-up need. No state of their own
// except the one-time flag of initializeXlibraries; called on the thread that
// creates bitmaps or, at start-up, on the main thread.
class X11Utilities final
{
public:
    X11Utilities() = delete;

    // True when the display runs on this machine (by its name's host part).
    static bool isLocalDisplay(Display* display);
    // The rule of isLocalDisplay on a display name ("host:0.0"), for tests.
    static bool isLocalDisplayName(const char* displayName);
    static bool isMitShmExt(Display* display);
    static bool isMitShmPixmap(Display* display);
    // Once per process: XInput preparation; every call: loads the keyboard mapping.
    static void initializeXlibraries(Display* display);
    // A new private shared-memory segment of size bytes (mode 0600), attached to
    // this process and to the X server. The caller owns the record (free()), the
    // attachments and the segment, which is already marked for removal: it goes
    // when the last attachment goes. Throws ZyrUtilities::Exception on failure and
    // then leaves nothing behind.
    static XShmSegmentInfo* allocateAndAttachShm(Display* display, unsigned long size);
};

} // namespace Utilities
