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
    using TimeSource = std::time_t (*)();

    explicit LoggerBase(Log::FileType type);
    LoggerBase(const char* path, Log::FileType type, long maxKilobytes);
    ~LoggerBase();
    LoggerBase(const LoggerBase&) = delete;
    LoggerBase& operator=(const LoggerBase&) = delete;

    void setFile(const char* path, Log::FileType type, long maxKilobytes);
    void setLoggerCallback(void (*callback)(const char*));
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The two leading parts of the last line: date and time, and the process
    // part (empty in this program).
    const char* getDateString();
    const char* getProcString();

    // For tests: where the wall-clock time comes from (std::time by default).
    void setTimeSource(TimeSource source);

    const std::string& filePath() const { return m_path; }
    const std::string& backupPath() const { return m_backupPath; }

private:
    void closeFile();
    void setupRollFile(const char* path, long maxKilobytes);
    void rollFile();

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
    TimeSource m_timeSource;
};

} // namespace ZyrUtilities
