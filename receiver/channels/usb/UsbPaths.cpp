#include "UsbPaths.h"

#include <cctype>
#include <cstdlib>

namespace UsbPaths {

namespace {
std::string fromEnvironment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(fallback);
}

std::string asDirectory(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// At most nine digits: every device number then fits an int.
const std::size_t MaxDeviceDigits = 9;
} // namespace

std::string devicePrefix()
{
    return fromEnvironment("TRALVIC_USB_DEVICE_PREFIX", "/dev/ostrelusb");
}

std::string procDirectory()
{
    return asDirectory(fromEnvironment("TRALVIC_USB_PROC_DIR", "/proc/driver/ostrelusb/"));
}

std::string socketDirectory()
{
    return asDirectory(fromEnvironment("TRALVIC_USB_SOCKET_DIR", "/var/opt/vadidurarizu/tralvic/sockets/"));
}

std::string socketPath()
{
    return socketDirectory() + "tralvic-usb";
}

bool isDeviceNode(const std::string& path)
{
    const std::string prefix = devicePrefix();
    if (path.size() <= prefix.size() || path.size() - prefix.size() > MaxDeviceDigits ||
        path.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < path.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(path[i])))
            return false;
    return true;
}

} // namespace UsbPaths
