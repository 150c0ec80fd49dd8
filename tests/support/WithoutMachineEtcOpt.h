#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// How a test runs the receiver so that it finds none of the installation's
// files the machine may hold under /etc/opt (its Ice properties, settings and
// directory service files, read at fixed paths): with a /etc/opt of the test's
// own in a private mount namespace (OwnEtcOpt) where one can be made. Where
// none can, the program runs as it is when the machine has no
// "/etc/opt/vadidurarizu" (it then finds none of them either); otherwise
// skipReason() says why the test cannot run here. The command execs the
// program, so its process id, signals, environment and exit status are the
// program's own. Any thread.
class WithoutMachineEtcOpt final
{
public:
    // etcOpt: a folder of the test's that stands for /etc/opt; empty: an empty
    // /etc/opt.
    explicit WithoutMachineEtcOpt(std::string etcOpt = std::string());

    // Empty when the program can be run that way here.
    const std::string& skipReason() const { return m_skipReason; }
    // Whether the program gets the test's /etc/opt (files a test writes there
    // reach it only then).
    bool hasOwnEtcOpt() const { return m_ownEtcOpt; }

    // The program and the arguments that run program with args that way.
    std::string program(const std::string& program) const;
    std::vector<std::string> args(const std::string& program, const std::vector<std::string>& args) const;
    // The same as words of a shell command line, each quoted; a script appends
    // the program's arguments.
    std::string shellCommand(const std::string& program) const;

private:
    std::string m_etcOpt;
    bool m_ownEtcOpt = false;
    std::string m_skipReason;
};

} // namespace TestSupport
