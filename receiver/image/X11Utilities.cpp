/*
 * Judges from its name whether an X display is local, and asks the server whether it offers
 * MIT-SHM and shared pixmaps. The name test makes its plain string comparisons first and turns to
 * the resolver only when they settle nothing. X11ReceiverBitmapFactory asks the three questions in
 * that order and picks the bitmap variant from the answers.
 */
#include "X11Utilities.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>

namespace Utilities {

namespace {

// The canonical name of host, or empty when it cannot be resolved.
std::string canonicalName(const std::string& host)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_flags = AI_CANONNAME;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result)
        return std::string();
    std::string name = result->ai_canonname ? result->ai_canonname : "";
    freeaddrinfo(result);
    return name;
}

std::string localHostName()
{
    // The spare zero byte keeps the name terminated even when gethostname fills the rest.
    char buffer[256] = {0};
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return std::string();
    return buffer;
}

} // namespace

bool X11Utilities::isLocalDisplay(Display* display)
{
    if (!display)
        return false;
    const char* name = XDisplayString(display);
    return isLocalDisplayName(name ? name : "");
}

bool X11Utilities::isLocalDisplayName(const std::string& displayName)
{
    if (!displayName.empty() && displayName[0] == '/')
        return true;  // a socket path, as some systems hand out
    // Without a colon the whole name is the host; "host:10" gives "host", and ":0" gives an empty
    // host, which counts as local.
    const std::string host = displayName.substr(0, displayName.find(':'));
    if (host.empty() || host == "local" || host == "localhost" || host == "unix" || host == "shmlink")
        return true;
    const std::string self = localHostName();
    if (self.empty())
        return false;
    if (host == self)
        return true;
    // May wait on name lookups. Failed lookups give empty names, so the empty test keeps two
    // failures from matching.
    const std::string selfCanonical = canonicalName(self);
    return !selfCanonical.empty() && selfCanonical == canonicalName(host);
}

bool X11Utilities::isMitShmExt(Display* display)
{
    int opcode = 0, event = 0, error = 0;
    return display && XQueryExtension(display, "MIT-SHM", &opcode, &event, &error);
}

bool X11Utilities::isMitShmPixmap(Display* display)
{
    int major = 0, minor = 0;
    Bool pixmaps = False;
    return display && XShmQueryVersion(display, &major, &minor, &pixmaps) && pixmaps;
}

} // namespace Utilities
