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

} // namespace

pid_t SpawnChild(const SpawnRequest& request, int& error)
{
    error = 0;
    std::vector<std::string> arguments = request.arguments;
    std::vector<std::string> environment = request.environment;
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    char* const* childEnvironment = request.replaceEnvironment ? envp.data() : environ;

    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        error = errno;
        closeBoth(status);
        return -1;
    }
    if (pid == 0) {
        close(status[0]);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!request.workingDirectory.empty() && chdir(request.workingDirectory.c_str()) != 0) {
            // The working directory is a convenience; the program still runs.
        }
        int failure = 0;
        if (!placeStream(request.standardInput, 0) || !placeStream(request.standardOutput, 1) ||
            !placeStream(request.standardError, 2))
            failure = errno;
        else {
            execve(request.program.c_str(), argv.data(), childEnvironment);
            if (request.execFailureEndsChild)
                _exit(0);
            failure = errno;
        }
        ssize_t ignored = write(status[1], &failure, sizeof failure);
        (void)ignored;
        _exit(127);
    }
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
