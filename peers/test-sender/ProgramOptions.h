#pragma once

#include "SenderScript.h"

#include <string>

namespace TestPeer {

// The command line of the test-sender program, parsed. A plain parser over the
// arguments: no I/O, so tests run it directly.
struct ProgramOptions
{
    int port = 42966;
    std::string user;
    std::string domain;
    std::string password;
    std::string pattern = "bars";
    std::string codec = "raw";   // "raw" or "jpegls"
    std::string payloadFile;     // the JPEG-LS payload sent for every frame
    double fps = 10;
    int width = 1024;
    int height = 768;
    bool help = false;

    // Fills options from argv; false with a message in error when an argument is
    // unknown, lacks its value or is out of range.
    static bool parse(int argc, const char* const* argv, ProgramOptions& options, std::string& error);
    static std::string usage();

    // The script these options stand for: anonymous logon without a user, the
    // user/domain/password logon with one; the codec list; the display size.
    SenderScript script() const;
};

} // namespace TestPeer
