/*
 * Runs one outside program through SpawnChild, either detached or to completion. The setters only
 * collect path, name, arguments and variables, so they and SetWaitForCompletion have to come
 * before Start, which builds the environment and forks. In detached mode m_pid links the calls:
 * Start stores the child's pid, the queries look it up under /proc, and Wait, WaitForExit or Stop
 * reap the child and put m_pid back to 0. In completion mode Start reaps the child itself and
 * leaves m_pid alone.
 */
#include "CxLnxProcess.h"

#include "ChildSpawn.h"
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

namespace ostrel_dovra_clientlib {

CxProcess* CxProcessFactory::CreateProcess()
{
    return new CxLnxProcess();
}

namespace {

std::string procFile(int pid, const char* name)
{
    return "/proc/" + std::to_string(pid) + "/" + name;
}

} // namespace

// A detached child that is still running does not outlive its object: it is killed and reaped
// here.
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

int CxLnxProcess::spawn(const std::vector<std::string>& environment, bool quietStderr) const
{
    SpawnRequest request;
    request.program = fullPath();
    request.arguments.push_back(fullPath());
    request.arguments.insert(request.arguments.end(), m_arguments.begin(), m_arguments.end());
    request.replaceEnvironment = true;
    request.environment = environment;
    request.standardError = quietStderr ? SpawnRequest::DevNull : SpawnRequest::Inherit;
    request.workingDirectory = m_path;
    request.execFailureEndsChild = true;
    int error = 0;
    return SpawnChild(request, error);
}

void CxLnxProcess::Start()
{
    std::vector<std::string> environment;
    if (m_waitForCompletion) {
        // The client's environment with the added variables set over it.
        std::map<std::string, std::string> merged;
        for (char** e = environ; e && *e; ++e) {
            const std::string entry(*e);
            // Split at the first '=', so "A=b=c" gives the name A and the value "b=c"; an entry
            // without '=' is dropped.
            const size_t eq = entry.find('=');
            if (eq != std::string::npos)
                merged[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        for (const auto& [name, value] : m_environment)
            merged[name] = value;
        for (const auto& [name, value] : merged)
            environment.push_back(name + "=" + value);
        // The program writes its errors where the client does.
        const int child = spawn(environment, false);
        if (child <= 0)
            return;
        // A signal can interrupt the wait; only EINTR repeats it, and another error ends the loop.
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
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
    // IsRunning also rejects the pids 0 and -1, with which kill would signal the client's own
    // process group or every process it may signal.
    if (!IsRunning())
        return;
    kill(m_pid, SIGKILL);
    WaitForExit();
}

bool CxLnxProcess::Wait()
{
    if (m_pid <= 0)
        return false;
    // 0 means the child still runs. Its pid means it was just reaped, and an error such as ECHILD
    // counts as ended too.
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
    // The /proc entry of an ended child stays until it is reaped, so a zombie does not count as
    // exited here.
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
    // A zombie still has this file, so it counts as running and Stop will reap it.
    std::ifstream cmdline(procFile(m_pid, "cmdline"));
    return cmdline.is_open();
}

} // namespace ostrel_dovra_clientlib
