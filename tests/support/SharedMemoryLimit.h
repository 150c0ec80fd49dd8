#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace TestSupport {

// Runs work on a thread of its own inside an IPC namespace of that thread's
// own whose System V shared-memory segments are limited to maxBytes each, then
// joins it. A shared segment larger than that cannot be made there (shmget
// answers EINVAL), as on a machine whose limit is set low; one within the
// limit is made but is not the X server's to attach. Needs the right to
// administer the system (root). Returns empty when work ran; else why it could
// not, and work did not run.
std::string runUnderSharedMemoryLimit(std::size_t maxBytes, const std::function<void()>& work);

} // namespace TestSupport
