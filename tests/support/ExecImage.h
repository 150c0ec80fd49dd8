#pragma once

#include <map>
#include <string>
#include <vector>

namespace TestSupport {

// A program's command line and environment, laid out before a fork so that the
// child only has to exec. A child of a threaded program must not allocate:
// another thread may have held the allocator's lock at the fork (the address
// sanitizer's does, now and then), and the child then waits for it for good.
class ExecImage
{
public:
    // argv[0] is program as given; a name without a '/' is looked up on PATH.
    // env holds variables set over the caller's environment.
    ExecImage(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {});
    ExecImage(const ExecImage&) = delete;
    ExecImage& operator=(const ExecImage&) = delete;

    // Replaces the process; returns only when exec failed (errno says why).
    void exec() const;

private:
    std::string m_path;
    std::vector<std::string> m_strings;
    std::vector<char*> m_argv;
    std::vector<char*> m_envp;
};

} // namespace TestSupport
