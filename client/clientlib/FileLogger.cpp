/*
 * Appends timestamped lines to one debug file and moves an oversized file aside when it is opened.
 * Open swaps files, VPrintf writes and the destructor closes, each holding m_mutex throughout,
 * which also guards the shared timestamp buffer. The size is looked at only in Open, so a file can
 * grow past its limit until the next Open.
 */
#include "FileLogger.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens path for appending: no link followed, mode 0600 when created, and only a
// regular file that belongs to us. Returns -1 otherwise.
int openOwnAppendFile(const char* path, off_t* size)
{
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    // Tested on the open descriptor, so the answer holds for the very file that will be written.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        close(fd);
        return -1;
    }
    *size = st.st_size;
    return fd;
}

} // namespace

FileLogger::~FileLogger()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
}

void FileLogger::Open(const char* path, int maxKilobytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
    if (!path || !*path)
        return;
    off_t size = 0;
    int fd = openOwnAppendFile(path, &size);
    if (fd < 0)
        return;
    // 64-bit arithmetic: a large limit must not wrap into a negative size.
    const int64_t limit = static_cast<int64_t>(maxKilobytes) * 1024;
    // With a limit of 1 kilobyte a file of 1024 bytes is kept and one of 1025 is moved.
    if (static_cast<int64_t>(size) > limit) {
        close(fd);
        const std::string old = std::string(path) + ".old";
        unlink(old.c_str());
        rename(path, old.c_str());
        // After the rename this creates a fresh file; if the rename failed, it reopens the old one
        // and appending goes on.
        fd = openOwnAppendFile(path, &size);
        if (fd < 0)
            return;
    }
    m_file = fdopen(fd, "a");
    // fdopen takes over the descriptor only on success.
    if (!m_file)
        close(fd);
}

void FileLogger::closeLocked()
{
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
}

void FileLogger::VPrintf(const char* format, va_list args)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file)
        return;
    writeTimestamp();
    vfprintf(m_file, format, args);
    fflush(m_file);
}

void FileLogger::writeTimestamp()
{
    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local))
        strftime(m_timestamp, sizeof m_timestamp, "%m-%d-%y %H:%M:%S ", &local);
    else
        m_timestamp[0] = '\0';
    fputs(m_timestamp, m_file);
}

FileLogger& ProcessFileLogger()
{
    static FileLogger logger;
    return logger;
}
