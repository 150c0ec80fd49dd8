#include "SysLogSink.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

std::atomic<SysLogSink> g_sink{nullptr};

void deliver(const char* format, va_list args)
{
    va_list again;
    va_copy(again, args);
    const int length = vsnprintf(nullptr, 0, format, args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    if (SysLogSink sink = g_sink.load())
        sink(text.c_str());
}

} // namespace

void SetSysLogSink(SysLogSink sink)
{
    g_sink.store(sink);
}

// The C library's entry points, the checked ones included; the test
// program's definitions come before the C library's.
extern "C" {

void syslog(int /*priority*/, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    deliver(format, args);
    va_end(args);
}

void vsyslog(int /*priority*/, const char* format, va_list args)
{
    deliver(format, args);
}

void __syslog_chk(int /*priority*/, int /*flag*/, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    deliver(format, args);
    va_end(args);
}

void __vsyslog_chk(int /*priority*/, int /*flag*/, const char* format, va_list args)
{
    deliver(format, args);
}

} // extern "C"
