/*
 * Prepares in the constructor all that execve needs, so that exec merely hands over stored
 * pointers. Those pointers lead into m_strings and into the process's own environment, so the
 * environment must stay unchanged until exec.
 */
#include "ExecImage.h"

#include "ChildProcess.h"

#include <unistd.h>

#include <cstring>

extern char** environ;

namespace TestSupport {

namespace {

// Compares the whole name before the '=': a HOME in env replaces "HOME=/root" but not
// "HOMEPAGE=x". An entry without '=' is kept.
bool overridden(const char* entry, const std::map<std::string, std::string>& env)
{
    const char* equals = std::strchr(entry, '=');
    return equals && env.count(std::string(entry, equals)) != 0;
}

} // namespace

ExecImage::ExecImage(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env)
    : m_path(program)
{
    if (program.find('/') == std::string::npos) {
        const std::string found = findProgram(program);
        if (!found.empty())
            m_path = found;
    }
    m_strings.push_back(program);
    m_strings.insert(m_strings.end(), args.begin(), args.end());
    // Marks where arguments end: with two args it is 3, so strings 0 to 2 go to m_argv and the
    // rest to m_envp.
    const std::size_t argc = m_strings.size();
    for (const auto& [name, value] : env)
        m_strings.push_back(name + "=" + value);
    // The strings are all in place: their addresses hold from here on.
    for (std::size_t i = 0; i < m_strings.size(); ++i)
        (i < argc ? m_argv : m_envp).push_back(m_strings[i].data());
    m_argv.push_back(nullptr);
    for (char** entry = environ; entry && *entry; ++entry)
        if (!overridden(*entry, env))
            m_envp.push_back(*entry);
    m_envp.push_back(nullptr);
}

void ExecImage::exec() const
{
    execve(m_path.c_str(), m_argv.data(), m_envp.data());
}

} // namespace TestSupport
