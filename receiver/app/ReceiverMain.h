#pragma once

namespace Receiver {

// The whole receiver process: command line, settings, Ice set-up, then the
// application; returns the exit status. Main thread, once, before any other
// thread exists (it blocks the termination signals for every thread to come).
int receiverMain(int argc, char** argv);

} // namespace Receiver
