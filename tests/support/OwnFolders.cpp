// own-folders: runs a program with folders of the caller's own at fixed paths
// of the machine, for the program and what it starts alone.
//
//   own-folders [--bind SOURCE TARGET | --empty TARGET]... -- PROGRAM [ARGUMENT...]
//
// In a mount namespace of its own (TestSupport::enterOwnMountNamespace: as
// root, or as any user where the kernel gives users namespaces), SOURCE is
// seen at TARGET with what is mounted in it, and an --empty TARGET is an empty
// file system in memory (mode 0755). A PROGRAM that lies below a TARGET stays
// where it is: its top folder below TARGET is bound into SOURCE first. Then
// own-folders becomes PROGRAM (a name without a slash is looked up in PATH),
// so its process id, signals, environment and exit status are the program's.
// Where that cannot be, it says why on standard error and ends with status 125.

#include "OwnMountNamespace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int Failed = 125;

struct Folder
{
    std::string source; // empty: an empty file system
    std::string target;
};

int fail(const std::string& why)
{
    std::fprintf(stderr, "own-folders: %s\n", why.c_str());
    return Failed;
}

int usage()
{
    return fail("usage: own-folders [--bind SOURCE TARGET | --empty TARGET]... -- PROGRAM [ARGUMENT...]");
}

bool bind(const std::string& source, const std::string& target)
{
    return ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
}

// Keeps program in place when it lies below folder's target.
bool keepProgram(const Folder& folder, const std::string& program)
{
    const std::string& target = folder.target;
    if (folder.source.empty() || program.compare(0, target.size() + 1, target + "/") != 0)
        return true;
    const std::string top = program.substr(0, program.find('/', target.size() + 1));
    const std::string inSource = folder.source + top.substr(target.size());
    struct stat info;
    if (::stat(top.c_str(), &info) != 0)
        return false;
    // The mount point: a folder for a folder, a file for the program itself.
    struct stat existing;
    if (::stat(inSource.c_str(), &existing) != 0) {
        const int made = S_ISDIR(info.st_mode) ? ::mkdir(inSource.c_str(), 0755)
                                               : ::mknod(inSource.c_str(), S_IFREG | 0644, 0);
        if (made != 0)
            return false;
    }
    return bind(top, inSource);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Folder> folders;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--bind") == 0 && i + 2 < argc) {
            folders.push_back({argv[i + 1], argv[i + 2]});
            i += 2;
        } else if (std::strcmp(argv[i], "--empty") == 0 && i + 1 < argc) {
            folders.push_back({std::string(), argv[i + 1]});
            i += 1;
        } else {
            return usage();
        }
    }
    if (i + 1 >= argc)
        return usage();
    char** program = argv + i + 1;

    const std::string reason = TestSupport::enterOwnMountNamespace();
    if (!reason.empty())
        return fail(reason);
    for (const Folder& folder : folders) {
        if (!keepProgram(folder, program[0]))
            return fail("cannot keep " + std::string(program[0]) + " in place: " + std::strerror(errno));
        const bool mounted = folder.source.empty()
                                 ? ::mount("tmpfs", folder.target.c_str(), "tmpfs", 0, "mode=0755") == 0
                                 : bind(folder.source, folder.target);
        if (!mounted)
            return fail("cannot show " + (folder.source.empty() ? std::string("an empty folder") : folder.source) +
                        " at " + folder.target + ": " + std::strerror(errno));
    }
    ::execvp(program[0], program);
    return fail("cannot run " + std::string(program[0]) + ": " + std::strerror(errno));
}
