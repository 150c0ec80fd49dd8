#pragma once

#include <string>

// The single-instance guard: the pid file ("/tmp/.morvik.pid", one per
// machine) holding the running client's process id and a newline. Opened
// without following links. A stored pid counts as a running client when it
// names a live process running this program, of whichever user (also when
// the file the program was started from has since been replaced); it is
// signalled only when that process is also this user's. main only (GUI
// thread).
class PidFile final
{
public:
    PidFile(); // touches no file
    ~PidFile(); // removes the file when this process owns it
    PidFile(const PidFile&) = delete;
    PidFile& operator=(const PidFile&) = delete;

    // True when another client runs; otherwise writes this process's id into
    // the file and returns false.
    bool IsRunning();
    // The pid in the file: its first line read as a decimal number (0 when not
    // numeric), -1 when the file cannot be opened.
    int ReadPid();
    // Owner from here on, also when the file could not be written.
    void WritePid();
    // Sends SIGUSR1 to the client named by the file, if it is one of this user's.
    void SignalRunning();
    void Remove();

private:
    bool m_owner = false;
};
