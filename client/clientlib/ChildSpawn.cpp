#include "ChildSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(&text[0]);
    result.push_back(nullptr);
    return result;
}

// In the child: gives it the descriptor as target (or /dev/null).
bool placeStream(int source, int target)
{
    if (source == SpawnRequest::Inherit)
        return true;
    int fd = source;
    if (source == SpawnRequest::DevNull) {
        fd = open("/dev/null", target == 0 ? O_RDONLY : O_WRONLY);
        if (fd < 0)
            return false;
    }
    if (fd == target)
        return fcntl(fd, F_SETFD, 0) == 0;
    return dup2(fd, target) == target;
}

void closeBoth(int ends[2])
{
    close(ends[0]);
    close(ends[1]);
}

// In the child: the streams, the directory and the program. A child that
// reports its failure writes it to the status pipe; one that ends at once on
// failure never runs on the parent's own input or output, and without its
// error stream writes where the parent does.
[[noreturn]] void runChild(const SpawnRequest& request, char* const* argv, char* const* envp, int statusEnd)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const bool ownStreams = placeStream(request.standardInput, 0) && placeStream(request.standardOutput, 1);
    const bool placed = ownStreams && placeStream(request.standardError, 2);
    int failure = placed ? 0 : errno;
    if (!request.workingDirectory.empty() && chdir(request.workingDirectory.c_str()) != 0) {
        // The working directory is a convenience; the program still runs.
    }
    if (request.execFailureEndsChild) {
        if (ownStreams)
            execve(request.program.c_str(), argv, envp);
        _exit(0);
    }
    if (placed) {
        execve(request.program.c_str(), argv, envp);
        failure = errno;
    }
    ssize_t ignored = write(statusEnd, &failure, sizeof failure);
    (void)ignored;
    _exit(127);
}

} // namespace

pid_t SpawnChild(const SpawnRequest& request, int& error)
{
    error = 0;
    std::vector<std::string> arguments = request.arguments;
    std::vector<std::string> environment = request.environment;
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    char* const* childEnvironment = request.replaceEnvironment ? envp.data() : environ;

    // Only a start that reports an exec failure waits for the exec; the other
    // returns as soon as the child is there.
    const bool reportsFailure = !request.execFailureEndsChild;
    int status[2] = {-1, -1};
    if (reportsFailure && pipe2(status, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        error = errno;
        if (reportsFailure)
            closeBoth(status);
        return -1;
    }
    if (pid == 0) {
        if (reportsFailure)
            close(status[0]);
        runChild(request, argv.data(), childEnvironment, status[1]);
    }
    if (!reportsFailure)
        return pid;
    close(status[1]);
    int failure = 0;
    ssize_t got;
    do
        got = read(status[0], &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    close(status[0]);
    if (got > 0) {
        error = failure;
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return -1;
    }
    return pid;
}
