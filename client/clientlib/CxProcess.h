#pragma once

#include <string>

namespace ostrel_dovra_clientlib {

// One outside program, started detached (the object keeps its pid and can test,
// reap and kill it) or run to completion. Programs are always started through
// fork and exec with an argument vector, never through a shell. Not thread-safe:
// callers serialise the calls on one object. Made by CxProcessFactory; the
// caller owns it, and deleting it stops a running child.
class CxProcess
{
public:
    virtual void SetPath(const std::string& directory) = 0; // also the child's working directory
    virtual void SetName(const std::string& fileName) = 0;
    virtual void AddArgument(const std::string& argument) = 0;
    // Adds a variable unless one of that name is already there (the first value stays).
    virtual void AddEnvironment(const std::string& name, const std::string& value) = 0;
    // Detached: GetPid gives the child's pid (a program that cannot be
    // executed ends at once with status 0), or -1 when the fork failed. Run
    // to completion: returns when the program has ended.
    virtual void Start() = 0;
    // Kills a running detached child with SIGKILL and reaps it.
    virtual void Stop() = 0;
    // Non-blocking reap: true when the child has ended (pid becomes 0).
    virtual bool Wait() = 0;
    virtual bool IsZombie() = 0;
    virtual bool HasExited() = 0;
    // Blocking reap.
    virtual void WaitForExit() = 0;
    virtual void SetWaitForCompletion() = 0;
    virtual int GetPid() = 0;
    virtual bool IsRunning() = 0;
    virtual ~CxProcess() = default;
};

} // namespace ostrel_dovra_clientlib
