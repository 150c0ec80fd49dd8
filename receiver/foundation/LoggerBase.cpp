/*
 * Writes timestamped lines to stderr, a file or a callback, and keeps a rolling file near its size
 * limit. setFile picks the destination and, for a rolling file, counts the bytes already in it;
 * printf adds what it writes to that count and rolls the file once the limit is reached. Both hold
 * m_lock throughout, so the helpers they call rely on it and take no lock of their own.
 */
#include "LoggerBase.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ZyrUtilities {

const wchar_t* Log::prefix(int level)
{
    switch (level) {
    case FATAL: return L"FATAL - ";
    case ERROR: return L"ERROR - ";
    case WARN: return L"WARN  - ";
    case INFO: return L"INFO  - ";
    case DEBUG: return L"DEBUG - ";
    default: return L"";
    }
}

// Only stderr can be opened without a path; any other type is ignored here, leaving no stream
// until setFile is called.
LoggerBase::LoggerBase(Log::FileType type)
{
    if (type == Log::STANDARD_ERROR) {
        m_type = type;
        m_file = stderr;
    }
}

LoggerBase::LoggerBase(const char* path, Log::FileType type, long maxKilobytes)
{
    setFile(path, type, maxKilobytes);
}

LoggerBase::~LoggerBase()
{
    // The null path closes the current file and opens none.
    setFile(nullptr, Log::APPEND, 1024);
}

void LoggerBase::setLoggerCallback(void (*callback)(const char*))
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_callback = callback;
}

void LoggerBase::closeFile()
{
    if (m_file && m_file != stderr)
        std::fclose(m_file);
    m_file = nullptr;
}

void LoggerBase::setFile(const char* path, Log::FileType type, long maxKilobytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    closeFile();
    m_type = type;
    if (type == Log::STANDARD_ERROR) {
        m_file = stderr;
        return;
    }
    if (!path)
        return;

    switch (type) {
    case Log::TRUNCATE:
        m_file = std::fopen(path, "w");
        break;
    case Log::APPEND:
        m_file = std::fopen(path, "a");
        break;
    case Log::ROLLING:
        setupRollFile(path, maxKilobytes);
        m_file = std::fopen(path, "a");
        if (m_file) {
            // Where an append stream starts is implementation-defined, so the seek comes first to
            // make ftell return the existing size.
            std::fseek(m_file, 0, SEEK_END);
            m_size = std::ftell(m_file);
            if (m_size > m_maxSize)
                rollFile();
        }
        break;
    default:
        break;
    }
}

char* LoggerBase::setupRollFile(const char* path, long maxKilobytes)
{
    m_path = path;
    m_backupPath = m_path + ".old";
    // Widened before the multiplication, so a large limit does not overflow where long has 32
    // bits.
    m_maxSize = static_cast<std::int64_t>(maxKilobytes) * 1024;
    return m_backupPath.data();
}

std::FILE* LoggerBase::rollFile()
{
    closeFile();
    std::remove(m_backupPath.c_str());
    std::rename(m_path.c_str(), m_backupPath.c_str());
    m_file = std::fopen(m_path.c_str(), "a");
    m_size = 0;
    return m_file;
}

char* LoggerBase::getDateString()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::snprintf(m_date, sizeof m_date, "%02d-%02d-%02d %02d:%02d:%02d", local.tm_mon + 1,
                  local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
    return m_date;
}

char* LoggerBase::getProcString()
{
    m_proc[0] = '\0';
    return m_proc;
}

void LoggerBase::printf(const char* format, ...)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_callback && !m_file)
        return;

    char text[LINE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    getDateString();
    getProcString();
    // A line longer than the buffer is cut on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
    // The date and the space take 18 bytes, which leaves 1005 of the line's 1023 for the text.
    std::snprintf(m_line, sizeof m_line, "%s %s%s", m_date, m_proc, text);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    if (m_callback)
        m_callback(m_line);
    if (m_file) {
        const int written = std::fputs(m_line, m_file) >= 0 ? static_cast<int>(std::strlen(m_line)) : 0;
        if (written > 0)
            m_size += written;
        std::fflush(m_file);
    }
    // Checked after the write, so a line is not split between two files: with a limit of 1 KB,
    // 1000 bytes plus a 30-byte line make 1030, and the next line starts the new file.
    if (m_type == Log::ROLLING && m_file && m_size >= m_maxSize)
        rollFile();
}

} // namespace ZyrUtilities
