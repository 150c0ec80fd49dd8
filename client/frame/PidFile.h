#pragma once

#include <string>

// The single-instance guard: a per-user pid file (PidFilePath(),
// "/tmp/.morvik.<uid>.pid") holding the running client's process id and a
// newline. Opened without following links. A stored pid counts as a running
// client, and is signalled, only when it names a live process of the same user
// running the same program as this one. main only (GUI thread).
class PidFile final
{
public:
    PidFile();
    explicit PidFile(const std::string& path);
    ~PidFile(); // removes the file when this process wrote it
    PidFile(const PidFile&) = delete;
    PidFile& operator=(const PidFile&) = delete;

    // True when another client of this user runs; otherwise writes this
    // process's id into the file and returns false.
    bool IsRunning();
    // The pid in the file: its first line read as a decimal number (0 when not
    // numeric), -1 when the file cannot be opened.
    int ReadPid();
    void WritePid();
    // Sends SIGUSR1 to the client named by the file, if it is one of ours.
    void SignalRunning();
    void Remove();

    bool IsOwner() const { return m_owner; }
    const std::string& Path() const { return m_path; }

    // True when pid > 0 is a live process of this user running this program.
    static bool IsOurClient(int pid);

private:
    std::string m_path;
    bool m_owner = false;
};
