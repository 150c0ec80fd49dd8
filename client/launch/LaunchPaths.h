#pragma once

// The fixed places where the launchers look for the programs they start and
// where the receiver announces itself. Any thread.

#include <string>
#include <vector>

// The receiver's install bases, in the order tried: "/opt/vadidurarizu-5",
// "/opt/vadidurarizu-4", "/opt/vadidurarizu".
std::vector<std::string> ReceiverInstallBases();

// The receiver's directory: the first install base holding
// "tralvic/tralvic.sh" (only its existence counts), followed by "/tralvic";
// empty when none does.
std::string FindReceiverDirectory();

// The directories searched for rdesktop, in order: "/usr/local/bin",
// "/usr/bin", "/usr/sbin", "/bin".
std::vector<std::string> RdesktopDirectories();

// The directory of the receiver's automation endpoint file: "/tmp".
std::string EndpointFileDirectory();
