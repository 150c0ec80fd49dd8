/*
 * Decides once, in the constructor, whether the receiver can get an /etc/opt of the test's own,
 * and builds its command line to match. With a namespace, program() and args() go through
 * OwnEtcOpt; without one they hand back what they were given. shellCommand() joins the two as
 * quoted words.
 */
#include "WithoutMachineEtcOpt.h"

#include "OwnEtcOpt.h"

#include <unistd.h>
#include <utility>

namespace TestSupport {

namespace {

const char* const InstalledFiles = "/etc/opt/vadidurarizu";

// Asked once per test program: it runs a program.
const std::string& namespaceUnavailable()
{
    static const std::string reason = OwnEtcOpt::unavailable();
    return reason;
}

// Single-quoted for the shell.
std::string quoted(const std::string& word)
{
    std::string text = "'";
    // A single quote cannot be escaped inside single quotes, so it closes them, adds \' and opens
    // them again: it's becomes 'it'\''s'.
    for (char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

} // namespace

WithoutMachineEtcOpt::WithoutMachineEtcOpt(std::string etcOpt) : m_etcOpt(std::move(etcOpt))
{
    const std::string& reason = namespaceUnavailable();
    m_ownEtcOpt = reason.empty();
    if (!m_ownEtcOpt && ::access(InstalledFiles, F_OK) == 0)
        m_skipReason = std::string("the receiver would read the machine's ") + InstalledFiles + ", and " + reason;
}

std::string WithoutMachineEtcOpt::program(const std::string& program) const
{
    return m_ownEtcOpt ? OwnEtcOpt(m_etcOpt).program() : program;
}

std::vector<std::string> WithoutMachineEtcOpt::args(const std::string& program,
                                                    const std::vector<std::string>& args) const
{
    return m_ownEtcOpt ? OwnEtcOpt(m_etcOpt).args(program, args) : args;
}

std::string WithoutMachineEtcOpt::shellCommand(const std::string& program) const
{
    // this-> is needed because the parameter hides the method of the same name.
    std::string command = quoted(this->program(program));
    for (const std::string& word : args(program, {}))
        command += " " + quoted(word);
    return command;
}

} // namespace TestSupport
