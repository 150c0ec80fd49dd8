#include "PrivateFolders.h"

#include "OwnMountNamespace.h"
#include "ProgramRun.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ClientTest {

namespace {

std::string failure(const std::string& what)
{
    return what + ": " + strerror(errno);
}

// Entered while the program is being loaded, before any thread is started.
const std::string g_namespace = TestSupport::enterOwnMountNamespace();

std::string realFolder(const std::string& folder)
{
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
}

// The mount points strictly below folder (a container's /etc/hosts, say),
// from the program's mount table.
std::vector<std::string> mountsBelow(const std::string& folder)
{
    std::vector<std::string> points;
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point))
            continue;
        // Blanks and the like are written as octal escapes ("\040").
        std::string path;
        for (size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size()) {
                path += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                path += point[i];
            }
        }
        if (path.compare(0, folder.size() + 1, folder + "/") == 0)
            points.push_back(path);
    }
    return points;
}

// A layer over one of the machine's folders, shared by every object that asks
// for that folder while it lies there: a layer over a layer of the same folder
// may be refused (the kernel stacks two file systems at most, and the
// machine's own may already be one). It goes with the last object that uses
// it.
struct Layer
{
    int users = 0;
    std::vector<std::string> mounts; // the folder, then what is shown again over it
};

// By folder (its real path). Main thread.
std::map<std::string, Layer>& layers()
{
    static std::map<std::string, Layer> all;
    return all;
}

// Single-quoted for the shell (the paths of tests hold no quote).
std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

} // namespace

const std::string& PrivateFolders::NamespaceUnavailable()
{
    return g_namespace;
}

PrivateFolders::PrivateFolders(const std::vector<std::string>& folders)
{
    m_unavailable = g_namespace;
    if (!m_unavailable.empty() || !mountScratch())
        return;
    for (const std::string& given : folders) {
        const std::string folder = realFolder(given);
        if (std::find(m_layers.begin(), m_layers.end(), folder) != m_layers.end())
            continue;
        const auto shared = layers().find(folder);
        if (shared != layers().end()) {
            ++shared->second.users;
            m_layers.push_back(folder);
            continue;
        }
        const std::string layer = m_scratch + "/layer" + std::to_string(m_layers.size() + 1);
        const std::string upper = layer + "/upper";
        const std::string work = layer + "/work";
        std::filesystem::create_directories(upper);
        std::filesystem::create_directories(work);
        // What is mounted below the folder stays in its place over the layer.
        std::vector<std::pair<std::string, int>> below;
        for (const std::string& point : mountsBelow(folder))
            below.emplace_back(point, ::open(point.c_str(), O_PATH | O_CLOEXEC));
        // A folder the user may not read (root's /root, for a user) holds
        // nothing of the machine's they could see: an empty folder of the
        // test's own stands in its place.
        const bool layered = ::access(folder.c_str(), R_OK | X_OK) == 0
                                 ? TestSupport::mountOverlay(folder, upper, work, folder)
                                 : ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "mode=0755") == 0;
        if (layered) {
            Layer& made = layers()[folder];
            made.users = 1;
            made.mounts.push_back(folder);
            for (const auto& [point, fd] : below)
                if (fd >= 0 && showAgain(fd, point))
                    made.mounts.push_back(point);
            m_layers.push_back(folder);
        } else {
            m_unavailable = failure("no layer of the test's own over " + folder);
        }
        for (const auto& entry : below)
            if (entry.second >= 0)
                ::close(entry.second);
        if (!layered) {
            unmountAll();
            return;
        }
    }
}

PrivateFolders::~PrivateFolders()
{
    unmountAll();
}

bool PrivateFolders::showAgain(int fd, const std::string& point)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    std::error_code ignored;
    if (S_ISDIR(info.st_mode))
        std::filesystem::create_directories(point, ignored);
    else if (!std::filesystem::exists(point, ignored))
        Write(point, "");
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    return ::mount(source.c_str(), point.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
}

bool PrivateFolders::mountScratch()
{
    char base[] = "/tmp/client-folders-XXXXXX";
    if (!::mkdtemp(base)) {
        m_unavailable = failure("no folder for the test's layers");
        return false;
    }
    if (::mount("tmpfs", base, "tmpfs", 0, "mode=0755") != 0) {
        m_unavailable = failure("no tmpfs for the test's layers");
        ::rmdir(base);
        return false;
    }
    m_scratch = base;
    return true;
}

void PrivateFolders::unmountAll()
{
    for (auto it = m_mounted.rbegin(); it != m_mounted.rend(); ++it)
        ::umount2(it->c_str(), MNT_DETACH);
    m_mounted.clear();
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        Layer& layer = layers()[*it];
        if (--layer.users > 0)
            continue;
        for (auto point = layer.mounts.rbegin(); point != layer.mounts.rend(); ++point)
            ::umount2(point->c_str(), MNT_DETACH);
        layers().erase(*it);
    }
    m_layers.clear();
    // A layer that outlives this object keeps what it uses of the scratch.
    if (!m_scratch.empty()) {
        ::umount2(m_scratch.c_str(), MNT_DETACH);
        ::rmdir(m_scratch.c_str());
        m_scratch.clear();
    }
}

bool PrivateFolders::ReplaceFile(const std::string& path, const std::string& text)
{
    if (!m_unavailable.empty())
        return false;
    const std::string file = m_scratch + "/file" + std::to_string(++m_files);
    Write(file, text);
    if (::mount(file.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    m_mounted.push_back(path);
    return true;
}

bool PrivateFolders::ShowFolder(const std::string& source, const std::string& path)
{
    if (!m_unavailable.empty())
        return false;
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    if (::mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    m_mounted.push_back(path);
    return true;
}

void PrivateFolders::Write(const std::string& path, const std::string& text, bool program)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    ::unlink(path.c_str());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), program ? 0755 : 0644);
}

std::string PrivateFolders::WriteProgramWithFolders(const std::string& scriptPath, const std::string& program,
                                                    const std::vector<std::pair<std::string, std::string>>& folders)
{
    // own-folders gives the program the folders in a mount namespace of its
    // own; a program that lies below one of those folders (a build tree under
    // /tmp) stays where it is.
    std::string command = "exec " + quoted(TestSupport::binDir() + "/own-folders");
    for (const auto& [source, target] : folders)
        command += " --bind " + quoted(source) + " " + quoted(target);
    Write(scriptPath, "#!/bin/sh\n" + command + " -- " + quoted(program) + " \"$@\"\n", true);
    return scriptPath;
}

} // namespace ClientTest
