/*
 * Runs a program as a child with its output sent to files, and polls it until a condition holds or
 * it ends. isRunning reaps the child and records its status; waiting, signalling and destruction
 * go through it first, so that a reaped process id is not used again.
 */
#include "ChildProcess.h"

#include "TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace TestSupport {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env, const std::string& outputDir)
    : m_errPath(outputDir + "/stderr.txt")
{
    const std::string outPath = outputDir + "/stdout.txt";
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("ChildProcess: fork failed");
    if (m_pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        // Set after the fork, so the parent's own environment stays as it was; a value here
        // replaces an inherited one.
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
}

ChildProcess::~ChildProcess()
{
    if (isRunning()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool ChildProcess::isRunning()
{
    if (m_ended)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_ended = true;
        // An exit(3) gives 3; death by a signal gives -1.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

bool ChildProcess::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        // The child may have met the condition just before it ended, so it is checked once more.
        if (!isRunning())
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

void ChildProcess::signal(int number)
{
    if (isRunning())
        kill(m_pid, number);
}

int ChildProcess::waitExit(int timeoutMs)
{
    if (!waitFor([this] { return !isRunning(); }, timeoutMs)) {
        // Time is up: SIGKILL cannot be caught, so the blocking wait returns and leaves no zombie.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_ended = true;
        return -1;
    }
    return m_status;
}

std::string ChildProcess::err() const
{
    return readFile(m_errPath);
}

} // namespace TestSupport
