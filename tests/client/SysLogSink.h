#pragma once

// The system log as the client's tests see it: this library defines the C
// library's syslog functions for the test program, so that every line the
// client sends there (_g_SysLog, _g_SysLogText, CxDebugLog with the system
// log's bit) goes to the sink a test sets instead of to the machine's system
// log, and nowhere while none is set. The sink runs on the thread that logs,
// under the client's process mutex; it may throw, as a failing system call
// of the client's would (the exception then leaves the client's log call).

using SysLogSink = void (*)(const char* text);

// Any thread; null: the lines go nowhere.
void SetSysLogSink(SysLogSink sink);
