#pragma once

#include "CxProcess.h"

#include <map>
#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

// CxProcess on Linux. Detached: fork and execve with exactly the added
// variables as environment; standard input and output are /dev/null, standard
// error is /dev/null too unless the Debug value is non-zero. A program that
// cannot be executed shows as a child that ends at once with status 0; only a
// failed fork leaves pid -1. Run to completion: fork and execve with the
// client's environment plus the added variables and the client's standard
// error, then waitpid; the client's own environment is not changed.
class CxLnxProcess final : public CxProcess
{
public:
    CxLnxProcess() = default;
    ~CxLnxProcess() override;
    CxLnxProcess(const CxLnxProcess&) = delete;
    CxLnxProcess& operator=(const CxLnxProcess&) = delete;

    void SetPath(const std::string& directory) override;
    void SetName(const std::string& fileName) override;
    void AddArgument(const std::string& argument) override;
    void AddEnvironment(const std::string& name, const std::string& value) override;
    void Start() override;
    void Stop() override;
    bool Wait() override;
    bool IsZombie() override;
    bool HasExited() override;
    void WaitForExit() override;
    void SetWaitForCompletion() override;
    int GetPid() override;
    bool IsRunning() override;

private:
    std::string fullPath() const;
    // Forks and execs; returns the child's pid, or -1 when fork or exec failed.
    int spawn(const std::vector<std::string>& environment, bool quietStderr) const;

    std::string m_path;
    std::string m_name;
    std::vector<std::string> m_arguments;
    std::map<std::string, std::string> m_environment;
    int m_pid = 0;
    bool m_waitForCompletion = false;
};

} // namespace ostrel_dovra_clientlib
