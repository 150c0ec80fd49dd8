#pragma once

// Runs one outside program with an argument vector (never through a shell)
// and reads its standard output as lines. Standard input and standard error
// are /dev/null. Blocks the calling thread until the program has ended.
// Any thread.

#include <string>
#include <vector>

struct ProgramOutput
{
    bool started = false;           // false: the program could not be started
    std::vector<std::string> lines; // without their line ends
};

// Each line is cut to maxLineLength characters; reading stops after maxLines
// lines or 16 MiB (the program then ends on SIGPIPE if it writes on).
ProgramOutput RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                         size_t maxLineLength = 1023, size_t maxLines = 100000);

// The lines of a regular file, cut and limited like RunProgram's; empty when
// it cannot be read or is no regular file (a FIFO never blocks the caller).
std::vector<std::string> ReadFileLines(const std::string& path, size_t maxLineLength = 1023,
                                       size_t maxLines = 100000);
