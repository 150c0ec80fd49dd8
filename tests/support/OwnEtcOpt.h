#pragma once

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// A program run with /etc/opt replaced, for it alone, by a folder of the test's
// own: a private mount namespace (own-folders, as root or, where the kernel
// gives users namespaces, as the user) in which that folder is bound over
// /etc/opt. The program then finds the installation's fixed files (its
// settings file, its Ice properties files) where it always looks for them.
// The command execs the program, so its process id, signals, environment and
// exit status are the program's own. Any thread.
class OwnEtcOpt final
{
public:
    // etcOpt: the folder that stands for /etc/opt; it must exist. Empty: an
    // empty /etc/opt (a file system in memory of the program's own).
    explicit OwnEtcOpt(std::string etcOpt = std::string()) : m_etcOpt(std::move(etcOpt)) {}

    // Empty when such a namespace can be made here; the reason otherwise.
    static std::string unavailable();

    // In a process of one thread (a death test's child): enters a private mount
    // namespace in which the folder etcOpt stands for /etc/opt. False when none
    // can be had.
    static bool enterHere(const std::string& etcOpt);
    // Writes text as the file relativePath under the folder etcOpt, making its
    // folders (which anyone may enter); returns the file's path.
    static std::string writeInstalled(const std::string& etcOpt, const std::string& relativePath,
                                      const std::string& text);

    // The program and the arguments that run program with args that way.
    std::string program() const;
    std::vector<std::string> args(const std::string& program, const std::vector<std::string>& args) const;

private:
    std::string m_etcOpt;
};

} // namespace TestSupport
