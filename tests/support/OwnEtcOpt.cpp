#include "OwnEtcOpt.h"

#include "ProgramRun.h"
#include "TempDir.h"

namespace TestSupport {

namespace {

const char* const Unshare = "/usr/bin/unshare";

// Binds "$0" over /etc/opt, then becomes the rest of its arguments.
const char* const BindAndRun = "mount --bind \"$0\" /etc/opt && exec \"$@\"";
// Mounts an empty file system over /etc/opt, then becomes the rest of its
// arguments ("$0" is a placeholder).
const char* const EmptyAndRun = "mount -t tmpfs -o mode=0755 tmpfs /etc/opt && exec \"$@\"";

} // namespace

std::string OwnEtcOpt::unavailable()
{
    TempDir folder;
    const OwnEtcOpt probe(folder.path());
    const ProgramResult result = runProgram(probe.program(), probe.args("/bin/true", {}));
    if (result.exitStatus == 0)
        return std::string();
    return "no private mount namespace with a /etc/opt of the test's own here: " + result.err;
}

std::string OwnEtcOpt::program() const
{
    return Unshare;
}

std::vector<std::string> OwnEtcOpt::args(const std::string& program, const std::vector<std::string>& args) const
{
    std::vector<std::string> all{"--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                                 m_etcOpt.empty() ? EmptyAndRun : BindAndRun,
                                 m_etcOpt.empty() ? "sh" : m_etcOpt, program};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

} // namespace TestSupport
