#pragma once

#include <Ice/Communicator.h>

#include <chrono>

namespace Receiver {

// Ends the receiver in order when its X display goes away (the X server ends or
// the connection breaks): one FATAL log line, Ice destroyed (waited for within a
// time limit), then exit status 1 at once, without the process's global
// destruction.
//
// Left alone, both ways the X libraries report the loss end the process with
// exit(1) from whichever thread noticed it: Xlib's I/O error handler (on any
// thread that draws, an Ice dispatch thread included) and Qt's xcb event
// processing (on the GUI thread). exit() then destroys the program's statics
// while Ice and worker threads still run on them: a crash, a hang, or Ice's
// complaint that the communicator outlived global destruction.
//
// The guard takes over both: it installs the process's Xlib I/O error handler,
// a Qt message handler that starts the end on Qt's warning that comes right
// before its exit() (passing every message on to the handler it found), and an
// exit handler that recognises an exit() made while the Qt application's X
// connection is broken. A third sign needs no thread of the application: a
// connection of the guard's own to the same server, watched by a thread of its
// own, breaks with the server (the application's threads may all be stuck in
// the X libraries by then). Whichever comes first ends the program; a thread
// that comes later (or that is stuck in Xlib) waits until the process ends.
//
// Threads: made and destroyed on the GUI thread by the application's run step,
// after the Qt application exists and before it goes (one at a time). The
// handlers run on the thread that noticed the loss, the watch on its own.
class DisplayLossGuard final
{
public:
    // How long Ice may take to finish its calls and close its connections
    // before the program ends without it (a dispatch thread caught in Xlib when
    // the display went never returns).
    static constexpr std::chrono::milliseconds kIceStopLimit{3000};

    // Installs the handlers; communicator: the one to destroy on the way out
    // (kept by the guard until it is destroyed).
    explicit DisplayLossGuard(const Ice::CommunicatorPtr& communicator);
    // Puts back the Xlib I/O error handler found at construction and no longer
    // treats exit() as a display loss.
    ~DisplayLossGuard();
    DisplayLossGuard(const DisplayLossGuard&) = delete;
    DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;

    // The end itself, from any thread: the first caller logs, stops Ice and ends
    // the process with status 1; any later caller waits for that. Never returns.
    [[noreturn]] static void end(const char* cause);
};

} // namespace Receiver
