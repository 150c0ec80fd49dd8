#pragma once

// SIGTERM once the client's end has begun. Until then the SIGTERM monitor
// hands the signal to the event loop, which ends the client in order; from
// the end on nothing serves that monitor any more (the end may wait inside a
// slot, or after the loop), so SIGTERM is no longer left to it: it removes
// the pid file while this client owns it and ends the process at once, as
// SIGTERM does by default. An end that stalls still gives way.

#include <string>

// The pid file this client owns (its path), or none. main only.
void RememberOwnPidFile(const std::string& path);
void ForgetOwnPidFile();

// Installs the at-once handling of SIGTERM. Called by the first _g_Shutdown
// (and by a start-up that hands over and returns); GUI thread. The handler
// is async-signal-safe.
void EndAtOnceOnTerminate();
