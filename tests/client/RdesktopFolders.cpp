#include "RdesktopFolders.h"

#include <cstdio>
#include <sys/stat.h>

namespace ClientTest {

namespace {

const char* const Folders[] = {"/usr/local/bin", "/usr/bin", "/usr/sbin", "/bin"};

} // namespace

RdesktopFolders::RdesktopFolders() : m_folders({Folders[0], Folders[1], Folders[2], Folders[3]})
{
    if (!Unavailable().empty())
        return; // nothing may reach the machine's folders
    for (const char* folder : Folders)
        std::remove((std::string(folder) + "/rdesktop").c_str());
}

std::string RdesktopFolders::Install(const std::string& folder, const std::string& text, unsigned mode) const
{
    if (!Unavailable().empty())
        return std::string();
    const std::string path = folder + "/rdesktop";
    // The mode is set after the write because chmod, unlike a creation mode, is not cut by the
    // umask.
    PrivateFolders::Write(path, text, true);
    ::chmod(path.c_str(), mode);
    return path;
}

} // namespace ClientTest
