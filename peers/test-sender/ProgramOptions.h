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
    std::string payloadFile;     // a JPEG-LS payload sent for every frame in place of the pattern
    double fps = 10;
    int width = 1024;
    int height = 768;
    bool still = false;      // frame 0 of the pattern, always
    bool onewayStrips = false; // one-row strips sent one-way, back to back
    bool commands = false;   // read commands from standard input (SenderCommand)
    bool help = false;

    // Fills options from argv; false with a message in error when an argument is
    // unknown, lacks its value or is out of range.
    static bool parse(int argc, const char* const* argv, ProgramOptions& options, std::string& error);
    static std::string usage();
    // "WxH", each from 1 to 8192.
    static bool parseSize(const std::string& text, int& width, int& height);

    // The script these options stand for: anonymous logon without a user, the
    // user/domain/password logon with one; the codec list; the display size.
    SenderScript script() const;
};

} // namespace TestPeer
