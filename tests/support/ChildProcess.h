#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

// The path of an executable name on PATH (as a shell would find it); empty when none.
std::string findProgram(const std::string& name);

// A program started in the background, its output in files, so that a test can
// watch it, signal it and collect its exit status. Killed on destruction if it
// still runs.
class ChildProcess
{
public:
    // The program runs in workingDirectory (empty: the caller's). With
    // endsWithCaller it gets SIGTERM when the calling thread ends, even when the
    // test program crashes or is killed: for servers that must not outlive it.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, const std::string& outputDir,
                 const std::string& workingDirectory = std::string(), bool endsWithCaller = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Polls condition every 20 ms until it holds, the program ends, or timeoutMs passes.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000);
    bool isRunning();
    void signal(int number);
    // Waits until the program has stopped (SIGSTOP: every thread of it) or
    // ended; true when it is stopped.
    bool waitStopped();
    // The exit status, or -1 when it did not end within timeoutMs (it is then killed,
    // its threads' stacks appended to err() when gdb is installed) or ended by a signal.
    int waitExit(int timeoutMs = 20000);
    // The signal that ended the program, 0 when it exited (or still runs).
    int endSignal() const { return m_signal; }
    // Writes text to the program's standard input (a pipe, open until the
    // destructor); false when the program no longer reads it.
    bool write(const std::string& text);
    std::string out() const;
    std::string err() const;

private:
    void appendStacks();

    int m_pid = -1;
    int m_input = -1;
    int m_status = -1;
    int m_signal = 0;
    bool m_ended = false;
    std::string m_outPath;
    std::string m_errPath;
};

} // namespace TestSupport
