#include "SharedMemoryLimit.h"

#include <sched.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

namespace TestSupport {

std::string runUnderSharedMemoryLimit(std::size_t maxBytes, const std::function<void()>& work)
{
    std::string why;
    std::thread worker([&] {
        // The namespace holds this thread only, and goes with it.
        if (unshare(CLONE_NEWIPC) != 0) {
            why = std::string("no IPC namespace of our own: ") + std::strerror(errno);
            return;
        }
        // The limit is read and written in the namespace of the thread that opens it.
        std::ofstream limit("/proc/sys/kernel/shmmax");
        limit << maxBytes << std::flush;
        if (!limit) {
            why = "the shared-memory limit of our IPC namespace cannot be set";
            return;
        }
        work();
    });
    worker.join();
    return why;
}

} // namespace TestSupport
