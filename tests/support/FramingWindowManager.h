#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>

namespace TestSupport {

// openbox on an X display of a test program's own, so that top-level windows
// get real frames; its configuration and output in directory. Returned once it
// frames a probe window of ours: openbox announces itself on the root window
// before it has finished starting and may drop a map request made meanwhile, so
// a window of the test mapped after that sign alone could stay unmapped. Null
// when openbox is missing or frames nothing within 20 s.
std::unique_ptr<ChildProcess> StartFramingWindowManager(const std::string& display, const std::string& directory);

// Whether a window manager on display frames a new window within timeoutMs: a
// probe window mapped there gets a parent other than the root window.
bool FramesWindows(const std::string& display, int timeoutMs);

} // namespace TestSupport
