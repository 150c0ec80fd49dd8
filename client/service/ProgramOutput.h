#pragma once

// Runs one command line through the shell (popen) and reads its standard
// output as lines; standard input and standard error are the client's. Blocks
// the calling thread until the command has ended. Any thread.

#include <limits>
#include <string>
#include <vector>

struct ProgramOutput
{
    bool started = false;           // false: the shell could not be started
    std::vector<std::string> lines; // without their line ends
};

// Each line is cut to maxLineLength characters; reading goes on to the end of
// the output, or stops after maxLines lines (the command then ends on
// SIGPIPE if it writes on). The caller sees to it that the command line holds
// nothing the shell would take for syntax but what the caller wrote.
ProgramOutput RunCommand(const std::string& command, size_t maxLineLength = 1023,
                         size_t maxLines = std::numeric_limits<size_t>::max());

struct FileLines
{
    bool opened = false; // false: it cannot be read, or it is no regular file
    std::vector<std::string> lines;
};

// The lines of a regular file, cut and limited like RunCommand's. A file that
// is no regular file (a FIFO, a device) counts as one that cannot be opened,
// and never blocks the caller.
FileLines ReadFileLines(const std::string& path, size_t maxLineLength = 1023,
                        size_t maxLines = std::numeric_limits<size_t>::max());
