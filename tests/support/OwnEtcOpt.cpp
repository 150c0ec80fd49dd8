/*
 * Builds the own-folders command line that shows a chosen folder at /etc/opt, and fills such a
 * folder with files. unavailable() tries the real thing by running /bin/true through that command,
 * while enterHere() makes the same kind of mount in the calling process.
 */
#include "OwnEtcOpt.h"

#include "OwnMountNamespace.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <filesystem>
#include <fstream>

#include <sys/mount.h>
#include <sys/stat.h>

namespace TestSupport {

std::string OwnEtcOpt::unavailable()
{
    TempDir folder;
    const OwnEtcOpt probe(folder.path());
    const ProgramResult result = runProgram(probe.program(), probe.args("/bin/true", {}));
    if (result.exitStatus == 0)
        return std::string();
    return "no private mount namespace with a /etc/opt of the test's own here: " + result.err;
}

bool OwnEtcOpt::enterHere(const std::string& etcOpt)
{
    // The namespace comes first: without it the bind would change /etc/opt for other processes
    // too.
    return enterOwnMountNamespace().empty() &&
           mount(etcOpt.c_str(), "/etc/opt", nullptr, MS_BIND, nullptr) == 0;
}

std::string OwnEtcOpt::writeInstalled(const std::string& etcOpt, const std::string& relativePath,
                                      const std::string& text)
{
    std::filesystem::path folder(etcOpt);
    // An explicit chmod, since the umask can narrow the mode of a new folder.
    chmod(folder.c_str(), 0755);
    // For "a/b/c.conf" this makes a, then a/b; a folder that already exists is kept.
    for (const std::filesystem::path& part : std::filesystem::path(relativePath).parent_path()) {
        folder /= part;
        std::filesystem::create_directory(folder);
        chmod(folder.c_str(), 0755);
    }
    const std::string file = (folder / std::filesystem::path(relativePath).filename()).string();
    std::ofstream(file) << text;
    return file;
}

std::string OwnEtcOpt::program() const
{
    return binDir() + "/own-folders";
}

std::vector<std::string> OwnEtcOpt::args(const std::string& program, const std::vector<std::string>& args) const
{
    std::vector<std::string> all = m_etcOpt.empty() ? std::vector<std::string>{"--empty", "/etc/opt"}
                                                    : std::vector<std::string>{"--bind", m_etcOpt, "/etc/opt"};
    all.push_back("--");
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

} // namespace TestSupport
