#pragma once

namespace ZyrAudio {

// libjack cancels its client thread asynchronously when the client closes. Our
// code that it calls there and that logs or locks runs through
// runHoldingJackThreadCancel: a cancel that comes meanwhile waits until work has
// returned, and then acts. (A cancel inside the logger would leave its lock
// held, or end the process: an unwind may not start between two calls of a C++
// frame with clean-ups.)
//
// The caller's own frame must have nothing to clean up, since the cancel unwinds
// it too; the work goes in a function of its own. Any thread; also one that is
// not libjack's, where it only runs work.
void runHoldingJackThreadCancel(void (*work)(void*), void* argument);

} // namespace ZyrAudio
