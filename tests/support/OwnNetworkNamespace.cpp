/*
 * Unshares the network namespace, then sets the loopback's flags through an ioctl on a throwaway
 * socket.
 */
#include "OwnNetworkNamespace.h"

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

namespace {

std::string failure(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

std::string enterOwnNetworkNamespace()
{
    if (::unshare(CLONE_NEWNET) != 0)
        return failure("no network namespace of the test's own");
    // A new namespace's loopback is down.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return failure("no socket to bring the loopback up with");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first, so that the write adds to them instead of clearing the
    // others.
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    // The message is built before close, which may overwrite the errno it reports.
    const std::string reason = up ? std::string() : failure("the namespace's loopback cannot be brought up");
    ::close(fd);
    return reason;
}

} // namespace TestSupport
