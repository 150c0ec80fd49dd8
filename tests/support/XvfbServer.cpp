#include "XvfbServer.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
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

} // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& arguments)
{
    for (int n = 140 + getpid() % 200; n < 400; ++n) {
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (exists(lock) || exists(socket))
            continue;
        m_name = ":" + std::to_string(n);
        break;
    }
    if (m_name.empty())
        return;
    pid_t pid = fork();
    if (pid < 0)
        return;
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        // -noreset: the start-up probe below is a client too; without it the
        // server resets when the probe leaves and the test's own open can fail.
        std::vector<std::string> args = {"Xvfb", m_name, "-noreset"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    m_pid = pid;
    for (int i = 0; i < 100; ++i) {
        if (canOpen(m_name))
            return;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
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
