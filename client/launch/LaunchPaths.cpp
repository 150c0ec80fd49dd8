#include "LaunchPaths.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace {

std::string fromEnvironment(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

} // namespace

std::vector<std::string> ReceiverInstallBases()
{
    const std::string opt = fromEnvironment("MORVIK_OPT_DIR", "/opt");
    return {opt + "/vadidurarizu-5", opt + "/vadidurarizu-4", opt + "/vadidurarizu"};
}

std::string FindReceiverDirectory()
{
    for (const std::string& base : ReceiverInstallBases()) {
        struct stat info;
        if (stat((base + "/tralvic/tralvic.sh").c_str(), &info) == 0)
            return base + "/tralvic";
    }
    return std::string();
}

std::vector<std::string> RdesktopDirectories()
{
    const char* list = std::getenv("MORVIK_RDESKTOP_DIRS");
    if (!list || !*list)
        return {"/usr/local/bin", "/usr/bin", "/usr/sbin", "/bin"};
    std::vector<std::string> directories;
    std::string text(list);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(':', start), text.size());
        if (end > start)
            directories.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return directories;
}

std::string EndpointFileDirectory()
{
    return fromEnvironment("MORVIK_TMP_DIR", "/tmp");
}
