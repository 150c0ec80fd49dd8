#include "PidFile.h"

#include "ProcessUtils.h"
#include "SystemPaths.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A process's program as a path: the target of its /proc entry's "exe" link,
// also after the file was replaced on disk (an upgrade of the client), when
// the link names it with " (deleted)" after the path.
std::string programOfProcess(int pid)
{
    static const std::string Deleted = " (deleted)";
    std::string path = ExecutableOfProcess(pid);
    if (path.size() > Deleted.size() && path.compare(path.size() - Deleted.size(), Deleted.size(), Deleted) == 0)
        path.erase(path.size() - Deleted.size());
    return path;
}

// True when pid > 0, other than this process, is a live process running
// this program: its executable is this one's, or, where another user's
// executable cannot be read, its command name is this one's.
bool isClient(int pid)
{
    if (pid <= 0 || pid == getpid() || !IsProcessRunning(pid))
        return false;
    const std::string executable = programOfProcess(pid);
    if (!executable.empty())
        return executable == programOfProcess(0);
    const std::string name = CommandNameOfProcess(pid);
    return !name.empty() && name == CommandNameOfProcess(0);
}

// isClient, and a process of this user.
bool isOurClient(int pid)
{
    return IsOwnUsersProcess(pid) && isClient(pid);
}

} // namespace

PidFile::PidFile() = default;

PidFile::~PidFile()
{
    if (m_owner)
        Remove();
}

bool PidFile::IsRunning()
{
    // A client of another user counts (the file is one per machine); a pid
    // that another program has taken since its client ended does not, or no
    // client would start again until the file went.
    const int pid = ReadPid();
    if (pid != -1 && pid != getpid() && isClient(pid))
        return true;
    WritePid();
    return false;
}

int PidFile::ReadPid()
{
    const int fd = open(PidFilePath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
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
    unlink(PidFilePath().c_str()); // a file of ours, or a link someone left: start afresh
    const int fd = open(PidFilePath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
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
    if (isOurClient(pid))
        kill(pid, SIGUSR1);
}

void PidFile::Remove()
{
    unlink(PidFilePath().c_str());
}
