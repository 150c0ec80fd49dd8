/*
 * Routes log text to up to three destinations. CxDebugLog formats once into a fixed buffer and
 * hands the result to each destination whose Debug bit is set, while the system log functions
 * ignore the Debug value. System log calls are serialised by ProcessMutex, and file lines go to
 * the process file logger, which has a lock of its own.
 */
#include "DebugLog.h"

#include "FileLogger.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <syslog.h>

namespace {

constexpr size_t LineBufferSize = 1024;

std::atomic<int> g_debugValue{0};

// Takes ProcessMutex, which is not recursive, so a caller that already holds it would deadlock.
void sendToSysLog(const char* text)
{
    std::lock_guard<std::mutex> lock(ProcessMutex());
    syslog(LOG_INFO, "%s", text);
}

} // namespace

int DebugValue()
{
    return g_debugValue.load(std::memory_order_relaxed);
}

void SetDebugValue(int value)
{
    g_debugValue.store(value, std::memory_order_relaxed);
}

std::mutex& ProcessMutex()
{
    static std::mutex mutex;
    return mutex;
}

void CxDebugLog(const char* format, ...)
{
    const int flags = DebugValue();
    if (flags == 0)
        return;
    char text[LineBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (flags & DebugToFile)
        _g_FileLog("%s", text); // the text as formatted: a "%" in it stays
    if (flags & DebugToSysLog)
        sendToSysLog(text);
    if (flags & DebugToStdout) {
        fputs(text, stdout);
        fflush(stdout);
    }
}

void _g_SysLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_list again;
    va_copy(again, args);
    const int length = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is the terminator, which falls on the string's own closing null.
    if (length > 0)
        vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    sendToSysLog(text.c_str());
}

void _g_SysLogText(const std::string& text)
{
    sendToSysLog(text.c_str());
}

void _g_FileLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ProcessFileLogger().VPrintf(format, args);
    va_end(args);
}

void OpenSysLog()
{
    std::lock_guard<std::mutex> lock(ProcessMutex());
    openlog("morvik", LOG_PID, LOG_USER);
}

void CloseSysLog()
{
    std::lock_guard<std::mutex> lock(ProcessMutex());
    closelog();
}

