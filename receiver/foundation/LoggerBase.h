#pragma once

#include "Log.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace ZyrUtilities {

// A line-oriented log file with one roll-over backup ("<file>.old").
// Lines are "MM-DD-YY hh:mm:ss " followed by the caller's text, cut at 1023 bytes.
// Any thread; printf and setFile are serialised. Never throws, never reports:
// a file that cannot be opened or written just leaves fewer lines.
class LoggerBase
{
public:
    static constexpr std::size_t LINE_SIZE = 1024;

    explicit LoggerBase(Log::FileType type);
    LoggerBase(const char* path, Log::FileType type, long maxKilobytes);
    ~LoggerBase();
    LoggerBase(const LoggerBase&) = delete;
    LoggerBase& operator=(const LoggerBase&) = delete;

    void setFile(const char* path, Log::FileType type, long maxKilobytes);
    // Keeps the path and the path with ".old" appended, and the maximum size
    // (kilobytes times 1024 bytes); returns the backup path, valid until the
    // next call. Called by setFile under the lock.
    char* setupRollFile(const char* path, long maxKilobytes);
    // Closes the file, deletes the backup, renames the file to the backup name
    // and opens the file name anew for appending (size 0); returns the new
    // stream, null when it cannot be opened. Takes no lock: called by setFile
    // and printf under theirs.
    std::FILE* rollFile();
    void setLoggerCallback(void (*callback)(const char*));

    // The two leading parts of the last line: the local date and time, and the
    // process part (empty in this program).
    char* getDateString();
    char* getProcString();
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void closeFile();

    char m_line[LINE_SIZE] = {};
    void (*m_callback)(const char*) = nullptr;
    std::FILE* m_file = nullptr;
    std::mutex m_lock;
    char m_date[32] = {};
    char m_proc[32] = {};
    std::string m_path;
    std::string m_backupPath;
    Log::FileType m_type = Log::APPEND;
    std::int64_t m_maxSize = 0;
    std::int64_t m_size = 0;
};

} // namespace ZyrUtilities
