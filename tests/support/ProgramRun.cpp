/*
 * Runs child programs with their standard streams on pipes, and finds free ports and the programs'
 * folder for tests. runProgram forks, writes the input, then polls both outputs until they end or
 * the deadline passes, and only then reaps the child. freeLoopbackPort draws random candidates and
 * tests each with a real bind.
 */
#include "ProgramRun.h"

#include "ExecImage.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <fstream>
#include <random>
#include <stdexcept>

namespace TestSupport {

namespace {
void closePipe(int fds[2])
{
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0)
            close(fds[i]);
}
} // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, const std::string& input,
                         int timeoutMs)
{
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err))
        throw std::runtime_error("runProgram: pipe failed");

    const ExecImage image(program, args, env);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("runProgram: fork failed");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must drop its copy of the write end of in, or it would never see the end of
        // its own input.
        closePipe(in);
        closePipe(out);
        closePipe(err);
        image.exec();
        // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    close(in[0]);
    // While the parent held these write ends, its reads would never reach end of file.
    close(out[1]);
    close(err[1]);
    // A program that ends without reading its input then makes write fail with EPIPE instead of
    // killing the test. The setting stays for the whole process.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty())
        (void)!write(in[1], input.data(), input.size());
    close(in[1]);

    ProgramResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        // A timeout or an interrupting signal goes back to the top, where the deadline decides.
        if (poll(fds, 2, static_cast<int>(left)) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts as readable: once the writer is gone, read returns what is left and
            // then 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other stream can go on alone.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    // Only a timeout leaves descriptors open here.
    for (auto& f : fds)
        if (f.fd >= 0)
            close(f.fd);

    int status = 0;
    waitpid(pid, &status, 0);
    // After a timeout exitStatus stays -1, even if the program managed to exit before the kill.
    if (WIFEXITED(status) && !result.timedOut)
        result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

namespace {

// True when 127.0.0.1:port can be bound now.
bool bindsOnLoopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("freeLoopbackPort: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

// The first port the system hands to outgoing connections (and to bind(0)).
int firstEphemeralPort()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    // An unreadable or very low range falls back to 32768, which also keeps high above the floor
    // of 1024 used by the caller.
    return range >> low && low > 2048 ? low : 32768;
}

} // namespace

int freeLoopbackPort()
{
    // Below the ephemeral range: a port the system chose would be free again
    // once closed, and the system may then give it to any process's outgoing
    // connection before the test's program listens on it. Random, so that tests
    // running side by side seldom try the same one.
    const int high = firstEphemeralPort();
    // With high = 32768 the picks run from 20768 to 32767.
    const int low = std::max(1024, high - 12000);
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(low, high - 1);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = pick(random);
        if (bindsOnLoopback(port))
            return port;
    }
    throw std::runtime_error("freeLoopbackPort: no port");
}

std::string binDir()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "bin";
    // readlink adds no terminating zero, so the length is passed along.
    std::string path(self, static_cast<size_t>(n));
    // Tests live in <build>/tests/, programs in <build>/bin/.
    path = path.substr(0, path.rfind('/'));
    // For /b/tests/t the result is /b/bin.
    return path.substr(0, path.rfind('/')) + "/bin";
}

} // namespace TestSupport
