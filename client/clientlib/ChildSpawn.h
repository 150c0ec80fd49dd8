#pragma once

// Starting an outside program from this multi-threaded process: the argument
// vector and the environment are built before the fork, the child only clears
// its signal mask, moves descriptors, changes directory and executes (never
// through a shell), and an exec that fails is reported to the parent over a
// close-on-exec pipe instead of looking like a program that ran (unless the
// caller asks for the program that ends at once, whose start returns as soon
// as the child is there). Any thread.

#include <string>
#include <sys/types.h>
#include <vector>

struct SpawnRequest
{
    static constexpr int DevNull = -1; // the stream reads or writes /dev/null
    static constexpr int Inherit = -2; // the stream stays the parent's

    std::string program;                 // path executed
    std::vector<std::string> arguments;  // the whole vector, element 0 included
    bool replaceEnvironment = false;     // true: exactly `environment`; false: the parent's
    std::vector<std::string> environment; // "NAME=value"
    int standardInput = DevNull;         // or a descriptor the child gets as 0
    int standardOutput = DevNull;        // ... as 1
    int standardError = DevNull;         // ... as 2
    std::string workingDirectory;        // empty: the parent's; a failed change is ignored
    // true: a program that cannot be executed, or whose standard input or
    // output cannot be placed, shows as a child that ends at once with status 0
    // (the caller gets its pid), not as a failed start.
    bool execFailureEndsChild = false;
};

// The child's pid, or -1 when the fork failed or the program could not be
// executed (the child is then already reaped; error holds the errno; see
// execFailureEndsChild).
pid_t SpawnChild(const SpawnRequest& request, int& error);
