#pragma once

#include <csignal>
#include <iostream>
#include <string>

namespace TestPeer {

// What the stand-in programs do around their own work: the command line, and an
// orderly end on SIGINT or SIGTERM. Main thread.

// Parses argv with Options::parse and Options::usage. Returns -1 to go on, else
// the exit status: 2 after a bad argument (the error and the usage on standard
// error), 0 after --help (the usage on standard output).
template <class Options>
int parseProgramOptions(const char* program, int argc, char** argv, Options& options)
{
    std::string error;
    if (!Options::parse(argc, argv, options, error)) {
        std::cerr << program << ": " << error << "\n" << Options::usage();
        return 2;
    }
    if (options.help) {
        std::cout << Options::usage();
        return 0;
    }
    return -1;
}

// Blocks SIGINT and SIGTERM in this thread and in every thread it starts from
// now on, so that only waitForTerminationSignal takes them. Call first in main.
sigset_t blockTerminationSignals();
// Waits for SIGINT or SIGTERM; returns the signal's number.
int waitForTerminationSignal(const sigset_t& signals);

} // namespace TestPeer
