#include "CxLnxProcess.h"

#include "CxProcessFactory.h"
#include "DebugLog.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

CxProcess* CxProcessFactory::CreateProcess()
{
    return new CxLnxProcess();
}

namespace {

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (std::string& t : texts)
        out.push_back(&t[0]);
    out.push_back(nullptr);
    return out;
}

std::string procFile(int pid, const char* name)
{
    return "/proc/" + std::to_string(pid) + "/" + name;
}

} // namespace

CxLnxProcess::~CxLnxProcess()
{
    Stop();
}

void CxLnxProcess::SetPath(const std::string& directory)
{
    m_path = directory;
}

void CxLnxProcess::SetName(const std::string& fileName)
{
    m_name = fileName;
}

void CxLnxProcess::AddArgument(const std::string& argument)
{
    m_arguments.push_back(argument);
}

void CxLnxProcess::AddEnvironment(const std::string& name, const std::string& value)
{
    m_environment.emplace(name, value);
}

void CxLnxProcess::SetWaitForCompletion()
{
    m_waitForCompletion = true;
}

std::string CxLnxProcess::fullPath() const
{
    return m_path + "/" + m_name;
}

int CxLnxProcess::spawn(const std::vector<std::string>& environment, bool quietStderr)
{
    // Everything the child needs is built before fork: between fork and exec
    // the child only makes async-signal-safe calls.
    std::vector<std::string> args;
    args.push_back(fullPath());
    args.insert(args.end(), m_arguments.begin(), m_arguments.end());
    std::vector<std::string> env(environment);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    const std::string program = fullPath();
    const std::string directory = m_path;

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            if (quietStderr)
                dup2(devNull, 2);
            if (devNull > 2)
                close(devNull);
        }
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            // The working directory is a convenience; the program still runs.
        }
        execve(program.c_str(), argv.data(), envp.data());
        const int error = errno;
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t n;
    do {
        n = read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n > 0) {
        // exec failed: reap the child and report the failure.
        waitpid(pid, nullptr, 0);
        CxDebugLog("CxLnxProcess::Start() -- cannot run %s: %s\n", program.c_str(), strerror(error));
        return -1;
    }
    return pid;
}

void CxLnxProcess::Start()
{
    std::vector<std::string> environment;
    if (m_waitForCompletion) {
        // The client's environment with the added variables set over it.
        std::map<std::string, std::string> merged;
        for (char** e = environ; e && *e; ++e) {
            const std::string entry(*e);
            const size_t eq = entry.find('=');
            if (eq != std::string::npos)
                merged[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        for (const auto& [name, value] : m_environment)
            merged[name] = value;
        for (const auto& [name, value] : merged)
            environment.push_back(name + "=" + value);
        m_lastExitStatus = -1;
        const int child = spawn(environment, DebugValue() == 0);
        if (child <= 0)
            return;
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status))
            m_lastExitStatus = WEXITSTATUS(status);
        return;
    }
    for (const auto& [name, value] : m_environment)
        environment.push_back(name + "=" + value);
    m_pid = spawn(environment, DebugValue() == 0);
}

void CxLnxProcess::Stop()
{
    if (m_waitForCompletion)
        return;
    if (!IsRunning())
        return;
    kill(m_pid, SIGKILL);
    WaitForExit();
}

bool CxLnxProcess::Wait()
{
    if (m_pid <= 0)
        return false;
    if (waitpid(m_pid, nullptr, WNOHANG) == 0)
        return false;
    m_pid = 0;
    return true;
}

bool CxLnxProcess::IsZombie()
{
    std::ifstream status(procFile(m_pid, "status"));
    std::string line;
    while (std::getline(status, line))
        if (line.find("State:") != std::string::npos && line.find("zombie") != std::string::npos)
            return true;
    return false;
}

bool CxLnxProcess::HasExited()
{
    if (m_pid <= 0)
        return true;
    std::ifstream status(procFile(m_pid, "status"));
    return !status.is_open();
}

void CxLnxProcess::WaitForExit()
{
    if (m_pid <= 0)
        return;
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = 0;
}

int CxLnxProcess::GetPid()
{
    return m_pid;
}

bool CxLnxProcess::IsRunning()
{
    if (m_pid <= 0)
        return false;
    std::ifstream cmdline(procFile(m_pid, "cmdline"));
    return cmdline.is_open();
}
