/*
 * Answers whether an X display is local and supports shared memory, prepares Xlib once at
 * start-up, and creates shared segments. The locality test works on the display's name alone and
 * goes from plain string comparisons to name resolution. The shared memory code undoes its earlier
 * steps before it throws.
 */
#include "X11Utilities.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XInput.h>
#include <X11/keysym.h>

#include "Exception.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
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
    // Both a failed lookup and a missing result give an empty name, which isLocalDisplayName never
    // counts as a match.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result)
        return std::string();
    std::string name = result->ai_canonname ? result->ai_canonname : "";
    freeaddrinfo(result);
    return name;
}

// Whether a display of this name runs on this machine (see isLocalDisplay).
bool isLocalDisplayName(const std::string& displayName)
{
    // Without a ':' find returns npos, and substr then takes the whole name.
    const std::string host = displayName.substr(0, displayName.find(':'));
    if (host.size() > MaxHostPart)
        return false;
    if (host.empty() || host == "local" || host == "localhost" || host == "unix" ||
        host == "shmlink")
        return true;
    // gethostname need not terminate a name it cuts short; the zeroed extra byte, kept out of the
    // size passed, does so.
    char localName[128 + 1] = {};
    if (gethostname(localName, sizeof localName - 1) != 0)
        return false;
    if (host == localName)
        return true;
    // Resolving comes last because it may wait on a name server. Both names must resolve,
    // otherwise two empty results would compare equal.
    const std::string canonicalLocal = canonicalName(localName);
    const std::string canonicalHost = canonicalName(host);
    return !canonicalLocal.empty() && !canonicalHost.empty() && canonicalLocal == canonicalHost;
}

std::atomic<bool> s_isXlibPrepared{false};

} // namespace

bool X11Utilities::isLocalDisplay(Display* display)
{
    if (!display)
        return false;
    const char* name = XDisplayString(display);
    return isLocalDisplayName(name ? name : "");
}

bool X11Utilities::isMitShmExt(Display* display)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    return display && XQueryExtension(display, "MIT-SHM", &opcode, &event, &error) == True;
}

bool X11Utilities::isMitShmPixmap(Display* display)
{
    int major = 0;
    int minor = 0;
    Bool pixmaps = False;
    return display && XShmQueryVersion(display, &major, &minor, &pixmaps) == True && pixmaps == True;
}

void X11Utilities::initializeXlibraries(Display* display)
{
    // exchange returns the old value, so just one caller gets inside even if several arrive
    // together.
    if (!s_isXlibPrepared.exchange(true)) {
        // A null name opens the running program itself, so the symbol is looked up at run time
        // among the libraries already loaded and the block is skipped when it is absent.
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
    // The keycode is dropped; the call is made because Xlib loads the keyboard mapping on the
    // first such lookup.
    XKeysymToKeycode(display, XK_space);
}

template <class Info>
Info* X11Utilities::allocateAndAttachShm(Display* display, unsigned long size)
{
    auto* info = static_cast<Info*>(std::calloc(1, sizeof(Info)));
    if (!info)
        throw ZyrUtilities::Exception("allocateAndAttachShm: memory allocation failed");
    info->shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (info->shmid < 0) {
        // errno is saved first, since the clean-up calls may change it before the message is
        // built.
        const int error = errno;
        std::free(info);
        throw ZyrUtilities::Exception("allocateAndAttachShm: shmget failed: " + std::to_string(error));
    }
    info->shmaddr = static_cast<char*>(shmat(info->shmid, nullptr, 0));
    // shmat reports failure as the address -1, not null.
    if (info->shmaddr == reinterpret_cast<char*>(-1)) {
        const int error = errno;
        // A System V segment outlives its process unless removed, so it must be marked for removal
        // here.
        shmctl(info->shmid, IPC_RMID, nullptr);
        std::free(info);
        throw ZyrUtilities::Exception("allocateAndAttachShm: shmat failed: " + std::to_string(error));
    }
    info->readOnly = False;
    // The request is only queued: a refusal by the server arrives later as an X error, not as a
    // result here.
    XShmAttach(display, info);
    return info;
}

// The template's body is visible only in this source file, so this instantiation supplies the code
// that other files link to.
template XShmSegmentInfo* X11Utilities::allocateAndAttachShm<XShmSegmentInfo>(Display*, unsigned long);

} // namespace Utilities
