#pragma once

// The folders the client looks for rdesktop in ("/usr/local/bin", "/usr/bin",
// "/usr/sbin", "/bin"), each with a layer of the test's own over the
// machine's (PrivateFolders) in which no rdesktop lies, whatever the machine
// has installed, while the object lives; a test puts its stand-ins where it
// wants them. The layers are seen by every program the test program starts.
// Where they cannot be had, Unavailable() says why and nothing is written: a
// test asks REQUIRE_PRIVATE_FOLDERS(folders) first.
//
// Threads: made and destroyed on the test's main thread.

#include "PrivateFolders.h"

#include <string>

namespace ClientTest {

class RdesktopFolders final
{
public:
    RdesktopFolders();

    const std::string& Unavailable() const { return m_folders.Unavailable(); }

    // Writes text as the program "rdesktop" in folder (one of the four), with
    // the given permissions; returns its path.
    std::string Install(const std::string& folder, const std::string& text, unsigned mode = 0755) const;

private:
    PrivateFolders m_folders;
};

} // namespace ClientTest
