#pragma once

#include "DirectoryScript.h"

#include <string>

namespace TestPeer {

// The command line of the test-directory-service program, parsed. A plain parser
// over the arguments: no I/O, so tests run it directly.
struct ServiceOptions
{
    int port = 42964;
    std::string material = "ssl-material"; // folder of the SSL files (SslMaterial)
    bool certificate = false;              // serve with the server certificate, not anonymous DH
    DirectoryAccount account;              // one user; no user: every login is refused
    DirectoryScript flags;                 // refuseLogins, failLookups, impostor
    bool commands = false;                 // read commands from standard input
    bool help = false;

    // Fills options from argv; false with a message in error when an argument is
    // unknown, lacks its value or is malformed.
    static bool parse(int argc, const char* const* argv, ServiceOptions& options, std::string& error);
    static std::string usage();

    // The script these options stand for.
    DirectoryScript script() const;
};

} // namespace TestPeer
