#include "X11Utilities.h"

#include "Exception.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XInput.h>
#include <X11/keysym.h>

#include <dlfcn.h>
#include <netdb.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Utilities {

namespace {

// Longest host part of a display name that is compared; a longer one is refused
// (not local) rather than cut.
constexpr std::size_t MaxHostPart = 127;

// The canonical name of host, or empty when it does not resolve.
std::string canonicalName(const std::string& host)
{
    addrinfo hints = {};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_family = AF_UNSPEC;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result)
        return std::string();
    std::string name = result->ai_canonname ? result->ai_canonname : "";
    freeaddrinfo(result);
    return name;
}

std::atomic<bool> s_isXlibPrepared{false};

} // namespace

bool X11Utilities::isLocalDisplayName(const char* displayName)
{
    const std::string name = displayName ? displayName : "";
    const std::string host = name.substr(0, name.find(':'));
    if (host.size() > MaxHostPart)
        return false;
    if (host.empty() || host == "local" || host == "localhost" || host == "unix" ||
        host == "shmlink")
        return true;
    char localName[128 + 1] = {};
    if (gethostname(localName, sizeof localName - 1) != 0)
        return false;
    if (host == localName)
        return true;
    const std::string canonicalLocal = canonicalName(localName);
    const std::string canonicalHost = canonicalName(host);
    return !canonicalLocal.empty() && !canonicalHost.empty() && canonicalLocal == canonicalHost;
}

bool X11Utilities::isLocalDisplay(Display* display)
{
    return isLocalDisplayName(XDisplayString(display));
}

bool X11Utilities::isMitShmExt(Display* display)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    return XQueryExtension(display, "MIT-SHM", &opcode, &event, &error) == True;
}

bool X11Utilities::isMitShmPixmap(Display* display)
{
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    return XShmQueryVersion(display, &major, &minor, &pixmaps) == True && pixmaps == True;
}

void X11Utilities::initializeXlibraries(Display* display)
{
    if (!s_isXlibPrepared.exchange(true)) {
        if (void* self = dlopen(nullptr, RTLD_LAZY)) {
            using FindDisplay = void* (*)(Display*);
            if (auto find = reinterpret_cast<FindDisplay>(dlsym(self, "XInput_find_display"))) {
                find(display);
                if (XExtensionVersion* version = XGetExtensionVersion(display, INAME))
                    XFree(version);
            }
            dlclose(self);
        }
    }
    XKeysymToKeycode(display, XK_space);
}

XShmSegmentInfo* X11Utilities::allocateAndAttachShm(Display* display, unsigned long size)
{
    auto* info = static_cast<XShmSegmentInfo*>(std::calloc(1, sizeof(XShmSegmentInfo)));
    if (!info)
        throw ZyrUtilities::Exception("allocateAndAttachShm: memory allocation failed");
    info->shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (info->shmid < 0) {
        const int error = errno;
        std::free(info);
        throw ZyrUtilities::Exception("allocateAndAttachShm: shmget failed: " + std::to_string(error));
    }
    info->shmaddr = static_cast<char*>(shmat(info->shmid, nullptr, 0));
    if (info->shmaddr == reinterpret_cast<char*>(-1)) {
        const int error = errno;
        shmctl(info->shmid, IPC_RMID, nullptr);
        std::free(info);
        throw ZyrUtilities::Exception("allocateAndAttachShm: shmat failed: " + std::to_string(error));
    }
    info->readOnly = False;
    XShmAttach(display, info);
    // Once the server has attached too, the segment is marked for removal, so that
    // it cannot outlive the two attachments (a crash would otherwise leak it).
    XSync(display, False);
    shmctl(info->shmid, IPC_RMID, nullptr);
    return info;
}

} // namespace Utilities
