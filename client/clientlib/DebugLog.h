#pragma once

// The client's two logs: developer lines through CxDebugLog (steered by the
// bits of the configuration value Debug) and operator lines to the system log.
// Every function here may be called from any thread.

#include <string>

#if defined(__GNUC__)
#define MORVIK_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define MORVIK_PRINTF(fmt, args)
#endif

#include <mutex>

// Bits of the Debug value: where CxDebugLog lines go.
enum DebugDestination
{
    DebugToFile = 1,
    DebugToSysLog = 2,
    DebugToStdout = 4
};

// The process-wide Debug value (0 at start). Set by the configuration while it
// reads a file; read without a lock by every thread.
int DebugValue();
void SetDebugValue(int value);

// The process mutex: serialises the system log, the screen geometry queries and
// the connect-failure text. Not recursive; exists before main runs.
std::mutex& ProcessMutex();

// Formats one developer line (cut to 1023 characters) and sends it unchanged to
// the debug file, the system log and standard output by the Debug bits. With
// Debug at 0 nothing is formatted.
void CxDebugLog(const char* format, ...) MORVIK_PRINTF(1, 2);

// Sends the formatted text to the system log at LOG_INFO, under the process mutex.
void _g_SysLog(const char* format, ...) MORVIK_PRINTF(1, 2);

// Sends text unchanged (never taken as a format) to the system log at LOG_INFO.
void _g_SysLogText(const std::string& text);

// Writes the formatted text to the process-wide debug file (FileLogger).
void _g_FileLog(const char* format, ...) MORVIK_PRINTF(1, 2);

// Opens the system log as "morvik" with the process id, facility LOG_USER;
// closes it again. Called by start-up and shutdown on the GUI thread.
void OpenSysLog();
void CloseSysLog();

