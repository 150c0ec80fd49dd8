#include "PidFile.h"

#include "ProcessUtils.h"
#include "SystemPaths.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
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

bool PidFile::IsClient(int pid)
{
    if (pid <= 0 || pid == getpid() || !IsProcessRunning(pid))
        return false;
    const std::string executable = ExecutableOfProcess(pid);
    if (!executable.empty())
        return executable == ExecutableOfProcess(0);
    const std::string name = CommandNameOfProcess(pid);
    return !name.empty() && name == CommandNameOfProcess(0);
}

bool PidFile::IsOurClient(int pid)
{
    return IsOwnUsersProcess(pid) && IsClient(pid);
}

bool PidFile::IsRunning()
{
    // A client of another user counts (the file is one per machine); a pid
    // that another program has taken since its client ended does not, or no
    // client would start again until the file went.
    const int pid = ReadPid();
    if (pid != -1 && pid != getpid() && IsClient(pid))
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
    // The first line only: a blank first line reads as 0 even when a number follows.
    if (char* end = static_cast<char*>(memchr(text, '\n', static_cast<size_t>(n))))
        *end = '\0';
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
    // SIGUSR1 ends a process that does not catch it: only a client of this
    // user gets it.
    const int pid = ReadPid();
    if (IsOurClient(pid))
        kill(pid, SIGUSR1);
}

void PidFile::Remove()
{
    unlink(m_path.c_str());
}
