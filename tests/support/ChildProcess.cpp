/*
 * Forks and runs a program with its input on a pipe and its outputs in two files, then follows it
 * with waitpid. The kernel hands out the end of a process only once, so whichever method collects
 * it sets m_ended, and later calls rely on that flag and the kept status. No lock guards these
 * members, so one thread at a time may use an object.
 */
#include "ChildProcess.h"

#include "ExecImage.h"
#include "TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace TestSupport {

std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to two usual folders; a PATH that is set but empty gives no folder,
    // hence an empty result.
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::string();
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env, const std::string& outputDir,
                           const std::string& workingDirectory, bool endsWithCaller)
    : m_outPath(outputDir + "/stdout.txt"), m_errPath(outputDir + "/stderr.txt")
{
    // Built before the fork: in the child of a threaded program the allocator's lock may be held
    // by a thread that does not exist there.
    const ExecImage image(program, args, env);
    int input[2];
    // Close-on-exec keeps the write end out of the started program, which would otherwise hold its
    // own input open and never see its end. The copy dup2 makes on descriptor 0 does not inherit
    // the flag.
    if (pipe2(input, O_CLOEXEC) != 0)
        throw std::runtime_error("ChildProcess: pipe failed");
    const pid_t caller = getpid();
    m_pid = fork();
    if (m_pid < 0) {
        close(input[0]);
        close(input[1]);
        throw std::runtime_error("ChildProcess: fork failed");
    }
    if (m_pid == 0) {
        // The caller may have gone between fork and prctl: then end at once.
        if (endsWithCaller && (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != caller))
            _exit(125);
        // Only calls that allocate nothing from here on (see ExecImage).
        dup2(input[0], 0);
        const int out = open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0)
            _exit(126);
        image.exec();
        // Reached only when exec() comes back. _exit skips the exit handlers and stream buffers
        // copied from the caller. The codes tell the failed steps apart: 125 caller gone, 126
        // working folder, 127 program not started.
        _exit(127);
    }
    // With the caller's read end closed, a write after the program is gone fails instead of
    // filling the pipe.
    close(input[0]);
    m_input = input[1];
}

ChildProcess::~ChildProcess()
{
    if (m_input >= 0)
        close(m_input);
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
    // WNOHANG gives 0 while the program runs. An exit with 3 is kept as status 3, signal 0; an end
    // by SIGKILL as status -1, signal 9.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_ended = true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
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
        // Asked once more, because the program may have met the condition between the last check
        // and its end.
        if (!isRunning())
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

bool ChildProcess::write(const std::string& text)
{
    // A program that closed its input must fail the write, not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    // A pipe may take only part of the text, so each round goes on from done.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(m_input, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void ChildProcess::signal(int number)
{
    // Once the end is collected the system may give the pid to another process, so the signal is
    // sent only while the program is uncollected.
    if (isRunning())
        kill(m_pid, number);
}

bool ChildProcess::waitStopped()
{
    if (m_ended)
        return false;
    // WUNTRACED makes waitpid return for a stop as well as an end. This wait has no time limit.
    int status = 0;
    pid_t result;
    do
        result = waitpid(m_pid, &status, WUNTRACED);
    while (result < 0 && errno == EINTR);
    if (result != m_pid)
        return false;
    if (WIFSTOPPED(status))
        return true;
    m_ended = true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return false;
}

// A program that does not end in time leaves the stacks of its threads at the
// end of its error output, where a failing test shows it, when gdb is at hand.
void ChildProcess::appendStacks()
{
    const std::string gdb = findProgram("gdb");
    if (gdb.empty())
        return;
    const std::string command = gdb + " -batch -nx -p " + std::to_string(m_pid) +
                                " -ex 'thread apply all bt' >>" + m_errPath + " 2>&1 </dev/null";
    if (std::system(command.c_str()) != 0)
        return;  // what gdb could say is in the file all the same
}

int ChildProcess::waitExit(int timeoutMs)
{
    if (!waitFor([this] { return !isRunning(); }, timeoutMs)) {
        // The stacks come before the kill, since gdb needs a living process to attach to.
        appendStacks();
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_ended = true;
        return -1;
    }
    return m_status;
}

std::string ChildProcess::out() const
{
    return readFile(m_outPath);
}

std::string ChildProcess::err() const
{
    return readFile(m_errPath);
}

} // namespace TestSupport
