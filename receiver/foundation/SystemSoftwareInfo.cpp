/*
 * Fetches the host name into a zeroed buffer whose last byte is never handed out, so the copied
 * text always ends.
 */
#include "SystemSoftwareInfo.h"

#include "Logger.h"

#include <unistd.h>

namespace ZyrUtilities {

void LinuxSystemSoftwareInfo::getHostName(std::string& name)
{
    char buffer[64 + 1] = {};
    if (gethostname(buffer, sizeof buffer - 1) == 0) {
        name = buffer;
        return;
    }
    name = "unknown";
    ZLOG_ERROR("LinuxSystemSoftwareInfo::getHostName failed.");
}

} // namespace ZyrUtilities
