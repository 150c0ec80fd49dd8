#include "OwnEtcOpt.h"

#include "ProgramRun.h"
#include "TempDir.h"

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
