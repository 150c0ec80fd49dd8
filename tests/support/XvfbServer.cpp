#include "XvfbServer.h"

#include "ExecImage.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace TestSupport {

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool canOpen(const std::string& name)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

// The first display number from n on without a lock or a socket (400: none).
int freeNumber(int n)
{
    for (; n < 400; ++n) {
        const std::string number = std::to_string(n);
        if (!exists("/tmp/.X" + number + "-lock") && !exists("/tmp/.X11-unix/X" + number))
            return n;
    }
    return n;
}

// The process named in a server's lock file (the pid as text), or -1.
pid_t lockOwner(const std::string& lock)
{
    std::ifstream in(lock);
    long pid = -1;
    return in >> pid ? static_cast<pid_t>(pid) : -1;
}

} // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& arguments)
{
    // Two test programs may pick the same free number at once; only one
    // server gets it, and the other's probe would then reach a stranger's
    // server. So a number counts as ours only when its lock names our child;
    // a child that lost the number ends, and the next number is tried.
    int n = 140 + getpid() % 200;
    for (int attempt = 0; attempt < 20 && n < 400; ++attempt, ++n) {
        n = freeNumber(n);
        if (n >= 400)
            break;
        m_name = ":" + std::to_string(n);
        if (start(arguments) != Start::LostTheNumber)
            return;
    }
    m_name.clear();
}

XvfbServer::Start XvfbServer::start(const std::vector<std::string>& arguments)
{
    // -noreset: the start-up probe below is a client too; without it the
    // server resets when the probe leaves and the test's own open can fail.
    std::vector<std::string> args = {m_name, "-noreset"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const ExecImage image("Xvfb", args);
    pid_t pid = fork();
    if (pid < 0)
        return Start::Failed;
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        image.exec();
        _exit(127);
    }
    m_pid = pid;
    const std::string lock = "/tmp/.X" + m_name.substr(1) + "-lock";
    for (int i = 0; i < 400; ++i) {
        if (lockOwner(lock) == m_pid && canOpen(m_name))
            return Start::Running;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            // Exit status 127: no Xvfb to run; anything else: the number was taken.
            const bool missing = WIFEXITED(status) && WEXITSTATUS(status) == 127;
            return missing ? Start::Failed : Start::LostTheNumber;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    return Start::Failed;
}

XvfbServer::~XvfbServer()
{
    kill(SIGTERM);
}

void XvfbServer::kill(int signal)
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, signal);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    if (signal != SIGKILL)
        return;
    // A server killed outright leaves its lock and socket; they are ours.
    const std::string number = m_name.substr(1);
    unlink(("/tmp/.X" + number + "-lock").c_str());
    unlink(("/tmp/.X11-unix/X" + number).c_str());
}

std::string selfPath()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

} // namespace TestSupport
