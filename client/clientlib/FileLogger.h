#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

// The size-limited debug file: one line per message, prefixed with the local
// date and time ("08-30-10 14:05:09 "). Thread-safe: Open and every write are
// serialised by the logger's own mutex and each line is flushed at once.
// The file is opened without following a link, created 0600, and refused when
// it is not a regular file of the calling user.
class FileLogger final
{
public:
    FileLogger() = default;
    ~FileLogger();
    FileLogger(const FileLogger&) = delete;
    FileLogger& operator=(const FileLogger&) = delete;

    // Closes the current file, then opens path for appending. A file longer than
    // maxKilobytes * 1024 bytes is first moved to path + ".old". When the file
    // cannot be used the logger is left without one, and later lines are dropped.
    void Open(const char* path, int maxKilobytes);

    // Writes the timestamp and the formatted line when a file is open.
    void VPrintf(const char* format, va_list args);

private:
    // Closes the file, if one is open; called locked.
    void closeLocked();
    // The date and time prefix of a line; called locked, with a file open.
    void writeTimestamp();

    FILE* m_file = nullptr;
    std::mutex m_mutex;
    char m_timestamp[32] = {};
};

// The process-wide debug file logger; exists before main and lives to the end.
FileLogger& ProcessFileLogger();
