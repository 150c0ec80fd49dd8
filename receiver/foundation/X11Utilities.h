#pragma once

typedef struct _XDisplay Display;

namespace Utilities {

// Static X11 questions and preparations of the receiver: whether a display runs
// on this machine, whether its server offers MIT-SHM shared images and pixmaps,
// and the one-time Xlib preparation at start-up. No state of their own except
// the one-time flag of initializeXlibraries; any thread, each call makes at most a
// few requests on the given connection.
class X11Utilities final
{
public:
    X11Utilities() = delete;

    // True when the display's server runs on this machine, by the host part of
    // its name (up to the first ':'): empty, "local", "localhost", "unix",
    // "shmlink", this machine's host name, or a name whose canonical form is
    // that of this machine's host name. A host part longer than 127 characters
    // is not local.
    static bool isLocalDisplay(Display* display);
    // True when the server offers the MIT-SHM extension.
    static bool isMitShmExt(Display* display);
    // True when MIT-SHM answers its version query and offers shared pixmaps.
    static bool isMitShmPixmap(Display* display);
    // Once per process: XInput preparation; every call: loads the keyboard mapping.
    // Main thread, right after the start-up opens the display.
    static void initializeXlibraries(Display* display);
    // A new private segment of size bytes (0600), attached to this process and,
    // through XShmAttach, to the server; the display is not synchronised. The
    // caller owns the record (malloc), the segment and both attachments. Throws
    // ZyrUtilities::Exception, leaving nothing behind, when the record cannot be
    // allocated or the segment cannot be made or attached here. The thread that
    // makes bitmaps. Info is MIT-SHM's XShmSegmentInfo, the one type it is made
    // for: named at the call, so that this header needs no Xlib (whose macros
    // break the headers included after it), and that record has no name to
    // declare it by ahead.
    template <class Info>
    static Info* allocateAndAttachShm(Display* display, unsigned long size);
};

} // namespace Utilities
