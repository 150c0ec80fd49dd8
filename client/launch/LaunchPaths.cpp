/*
 * Fixed lookup lists for the launchers, and a probe that walks the install bases in order with
 * stat.
 */
#include "LaunchPaths.h"

#include <sys/stat.h>

std::vector<std::string> ReceiverInstallBases()
{
    return {"/opt/vadidurarizu-5", "/opt/vadidurarizu-4", "/opt/vadidurarizu"};
}

std::string FindReceiverDirectory()
{
    for (const std::string& base : ReceiverInstallBases()) {
        struct stat info;
        // Zero from stat means the path exists; the script need not be executable.
        if (stat((base + "/tralvic/tralvic.sh").c_str(), &info) == 0)
            return base + "/tralvic";
    }
    return std::string();
}

std::vector<std::string> RdesktopDirectories()
{
    return {"/usr/local/bin", "/usr/bin", "/usr/sbin", "/bin"};
}

std::string EndpointFileDirectory()
{
    return "/tmp";
}
