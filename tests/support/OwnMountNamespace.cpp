#include "OwnMountNamespace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TestSupport {

namespace {

std::string failure(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

bool writeFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// The kernel's settings that allow or refuse a user namespace to a user, as
// "name = value" for those this kernel has.
std::string userNamespaceSettings()
{
    std::string settings;
    for (const char* name : {"kernel/unprivileged_userns_clone", "user/max_user_namespaces",
                             "kernel/apparmor_restrict_unprivileged_userns"}) {
        const int fd = ::open((std::string("/proc/sys/") + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char value[32] = "";
        const ssize_t n = ::read(fd, value, sizeof value - 1);
        ::close(fd);
        std::string text(value, n > 0 ? static_cast<size_t>(n) : 0);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        std::string key = name;
        for (char& c : key)
            if (c == '/')
                c = '.';
        settings += (settings.empty() ? "" : ", ") + key + " = " + text;
    }
    return settings;
}

// The rights the process holds in its namespace.
bool readRights(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setRights(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Keeps, of every right the process holds in its namespace, the right to
// mount at work, also for every program it starts (an ambient right), and
// the right to pass over file permissions held back for mounting overlays
// (mountOverlay). The processes of the namespace then hold the same rights:
// the kernel lets one read what another runs (/proc/PID/exe, as the client's
// checks of its pid file and of a receiver left over do) only when it holds
// every right the other holds, and a program started there may make a mount
// namespace of its own (own-folders) in the same user namespace.
bool keepOnlyTheRightToMount()
{
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective |= CAP_TO_MASK(CAP_SYS_ADMIN);
    data[CAP_TO_INDEX(CAP_SYS_ADMIN)].permitted |= CAP_TO_MASK(CAP_SYS_ADMIN);
    data[CAP_TO_INDEX(CAP_SYS_ADMIN)].inheritable |= CAP_TO_MASK(CAP_SYS_ADMIN);
    data[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].permitted |= CAP_TO_MASK(CAP_DAC_OVERRIDE);
    return setRights(data) && ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SYS_ADMIN, 0, 0) == 0;
}

// A user namespace of the process's own with a mount namespace in it, in
// which the process keeps its user and group ids.
std::string enterAsTheUser()
{
    const std::string uid = std::to_string(::geteuid());
    const std::string gid = std::to_string(::getegid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        const std::string settings = userNamespaceSettings();
        return failure("no user namespace for a user who may not mount") +
               (settings.empty() ? std::string() : " (" + settings + ")");
    }
    // A group map is written only once the process has given up setting its
    // supplementary groups.
    if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", uid + " " + uid + " 1") ||
        !writeFile("/proc/self/gid_map", gid + " " + gid + " 1"))
        return failure("the user namespace keeps no user and group ids");
    if (!keepOnlyTheRightToMount())
        return failure("the user namespace's rights cannot be given up");
    return std::string();
}

} // namespace

std::string enterOwnMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const std::string reason = enterAsTheUser();
        if (!reason.empty())
            return reason;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failure("the mount namespace cannot be kept to itself");
    return std::string();
}

bool mountOverlay(const std::string& lower, const std::string& upper, const std::string& work,
                  const std::string& point)
{
    // The overlay does its own work (in its work folder, which it makes
    // without permissions for anyone) with the rights its mounter held: for
    // the mount, the right to pass over file permissions is taken up, then
    // put back.
    __user_cap_data_struct held[_LINUX_CAPABILITY_U32S_3] = {};
    const bool raised = readRights(held) && [&held] {
        __user_cap_data_struct mounting[_LINUX_CAPABILITY_U32S_3];
        std::memcpy(mounting, held, sizeof mounting);
        for (auto& word : mounting)
            word.effective = word.permitted;
        return setRights(mounting);
    }();
    const std::string options = "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work;
    const bool mounted = ::mount("overlay", point.c_str(), "overlay", 0, options.c_str()) == 0;
    const int error = errno;
    if (raised)
        setRights(held);
    errno = error;
    return mounted;
}

} // namespace TestSupport
