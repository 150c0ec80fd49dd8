#pragma once

// The machine's folders at the fixed paths the client reads (/etc, /opt,
// /root, /bin, /sbin, /proc/version, ...) with a layer of the test's own over
// them: what a test writes there (a configuration file, a site image, a
// stand-in for a system program) is seen by the test program and every
// program it starts, and goes again with the object; the machine's own
// folders are never touched.
//
// This works in a mount namespace of the test program's own, which the
// program enters before main runs (a namespace entered later would hold the
// calling thread only): a plain one as root (as on the test machines and in
// CI), else one inside a user namespace in which the user keeps their own ids
// (TestSupport::enterOwnMountNamespace), where the kernel gives users such
// namespaces. There the machine's files that belong to root show as the
// overflow user's, and a layered folder itself shows as the user's (its layer
// is theirs): a test adds files and folders there and replaces (Write) or
// takes away the machine's files in it, but writes into no folder of root's
// below it; a folder the user may not read (/root) is replaced by an empty one
// of the test's. Where no namespace can be had, Unavailable() says why, and a
// test that needs the folders skips (REQUIRE_PRIVATE_FOLDERS).
//
// Threads: made and destroyed on the test's main thread; what it shows is
// seen by every thread of the program.

#include <string>
#include <utility>
#include <vector>

namespace ClientTest {

class PrivateFolders final
{
public:
    // Each folder (a symbolic link such as /bin stands for the folder it
    // leads to) gets an empty writable layer over what it holds. A folder
    // that another living object has layered keeps that layer, which then
    // stays until both have gone (the kernel may refuse a layer over a
    // layer): what each writes there, the other sees.
    explicit PrivateFolders(const std::vector<std::string>& folders);
    ~PrivateFolders();
    PrivateFolders(const PrivateFolders&) = delete;
    PrivateFolders& operator=(const PrivateFolders&) = delete;

    // Empty when the folders have their layers; else the reason.
    const std::string& Unavailable() const { return m_unavailable; }
    // Empty when the program has its mount namespace (and so may give
    // programs folders of their own, WriteProgramWithFolders); else why not.
    static const std::string& NamespaceUnavailable();

    // Shows text in place of the file at path (which must exist, such as
    // /proc/version) for as long as the object lives.
    bool ReplaceFile(const std::string& path, const std::string& text);
    // Shows the folder source at path (made first, inside a layered folder)
    // for as long as the object lives.
    bool ShowFolder(const std::string& source, const std::string& path);

    // Writes text to path as a new file, making the folders above it; a
    // program gets mode 0755. A file already there goes first, so that one of
    // the machine's in a layered folder gives way to the test's also where
    // only its owner, root, may write it.
    static void Write(const std::string& path, const std::string& text, bool program = false);

    // A script at scriptPath that runs program, with its arguments, in a
    // mount namespace of the program's own in which each pair's first folder
    // (the test's) stands at its second path (a folder of the machine, such as
    // /tmp): for the program and what it starts, not for the test program
    // (own-folders, from the build's bin folder). The script execs the
    // program, so its process id, signals, environment and exit status are the
    // program's. It works where the object does (NamespaceUnavailable()).
    static std::string WriteProgramWithFolders(const std::string& scriptPath, const std::string& program,
                                               const std::vector<std::pair<std::string, std::string>>& folders);

private:
    bool mountScratch();
    // Mounts what fd names (a mount point of the machine's folder, opened
    // before the layer came) at point again.
    bool showAgain(int fd, const std::string& point);
    void unmountAll();

    std::string m_unavailable;
    std::string m_scratch;              // a tmpfs of the object's own for the layers
    std::vector<std::string> m_layers;  // the layered folders it uses
    std::vector<std::string> m_mounted; // what it shows, in mounting order
    int m_files = 0;
};

} // namespace ClientTest

// Skips the test where PrivateFolders are not to be had here.
#define REQUIRE_PRIVATE_FOLDERS(folders)                                                                   \
    do {                                                                                                   \
        if (!(folders).Unavailable().empty())                                                              \
            GTEST_SKIP() << (folders).Unavailable();                                                       \
    } while (0)
