#include "UsbPaths.h"

#include <cctype>
#include <cstring>

namespace UsbPaths {

namespace {
// At most nine digits: every device number then fits an int.
const std::size_t MaxDeviceDigits = 9;
} // namespace

std::string socketPath()
{
    return std::string(SocketDirectory) + SocketName;
}

bool isDeviceNode(const std::string& path)
{
    const std::size_t prefix = std::strlen(DevicePrefix);
    if (path.size() <= prefix || path.size() - prefix > MaxDeviceDigits || path.compare(0, prefix, DevicePrefix) != 0)
        return false;
    for (std::size_t i = prefix; i < path.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(path[i])))
            return false;
    return true;
}

} // namespace UsbPaths
