#include "PidFile.h"

#include "ProcessUtils.h"
#include "SystemPaths.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

PidFile::PidFile() : PidFile(PidFilePath())
{
}

PidFile::PidFile(const std::string& path) : m_path(path)
{
}

PidFile::~PidFile()
{
    if (m_owner)
        Remove();
}

bool PidFile::IsOurClient(int pid)
{
    if (pid <= 0 || pid == getpid() || !IsOwnUsersProcess(pid))
        return false;
    const std::string ours = ExecutableOfProcess(0);
    return !ours.empty() && ExecutableOfProcess(pid) == ours;
}

bool PidFile::IsRunning()
{
    const int pid = ReadPid();
    if (pid != -1 && pid != getpid() && IsOurClient(pid))
        return true;
    WritePid();
    return false;
}

int PidFile::ReadPid()
{
    const int fd = open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[32] = {};
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return 0;
    return static_cast<int>(strtol(text, nullptr, 10));
}

void PidFile::WritePid()
{
    m_owner = true;
    unlink(m_path.c_str()); // a file of ours, or a link someone left: start afresh
    const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string text = std::to_string(getpid()) + "\n";
    ssize_t ignored = write(fd, text.data(), text.size());
    (void)ignored;
    close(fd);
}

void PidFile::SignalRunning()
{
    const int pid = ReadPid();
    if (IsOurClient(pid))
        kill(pid, SIGUSR1);
}

void PidFile::Remove()
{
    unlink(m_path.c_str());
}
