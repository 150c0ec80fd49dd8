#pragma once

#include <map>
#include <string>
#include <vector>

namespace TestSupport {

// What a finished child process left behind.
struct ProgramResult
{
    int exitStatus = -1; // exit code, or -1 when killed by a signal or timed out
    int signal = 0;      // the signal that ended it, if any
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs program with args (no shell), with extra environment variables, feeding
// input on stdin; kills it after timeoutMs.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {},
                         const std::string& input = {}, int timeoutMs = 30000);

// A TCP port of 127.0.0.1 that was free a moment ago, picked at random below
// the range the system gives to outgoing connections.
int freeLoopbackPort();

// The build's bin/ folder (where programs land), from the test's own location.
std::string binDir();

} // namespace TestSupport
