#pragma once

// Pausing and looking up processes in /proc. Safe on any thread.

#include <string>
#include <vector>

// Sleeps ms milliseconds, resuming after signal interruptions; < 0 returns at once.
void SleepMilliseconds(int ms);
// True when /proc/<pid> exists.
bool IsProcessRunning(int pid);
// The pid of the first process whose executable matches name (base name when
// name has no "/", else the whole path); 0 when none.
int FindProcessByExecutable(const std::string& name);
bool IsProcessRunningByExecutable(const std::string& name);

// The target of /proc/<pid>/exe ("" when it cannot be read, e.g. another
// user's process). pid 0 means this process.
std::string ExecutableOfProcess(int pid);
// The command name of /proc/<pid>/comm without its newline ("" when it cannot
// be read); readable for every user's process. pid 0 means this process.
std::string CommandNameOfProcess(int pid);
// The words of /proc/<pid>/cmdline (empty when it cannot be read).
std::vector<std::string> CommandLineOfProcess(int pid);
// True when pid > 0 names a live process of the calling user.
bool IsOwnUsersProcess(int pid);
