#pragma once

// The fixed places where the launchers look for the programs they start, each
// with one environment override so that tests and scripts/run can point them
// at a tree of their own. Any thread; read afresh on every call.

#include <string>
#include <vector>

// The receiver's install bases, in the order tried: "/opt/vadidurarizu-5",
// "/opt/vadidurarizu-4", "/opt/vadidurarizu". MORVIK_OPT_DIR replaces "/opt".
std::vector<std::string> ReceiverInstallBases();

// The receiver's directory: the first install base holding
// "tralvic/tralvic.sh" (only its existence counts), followed by "/tralvic";
// empty when none does.
std::string FindReceiverDirectory();

// The directories searched for rdesktop, in order: "/usr/local/bin",
// "/usr/bin", "/usr/sbin", "/bin". MORVIK_RDESKTOP_DIRS replaces the list
// (directories separated by ':').
std::vector<std::string> RdesktopDirectories();

// The directory of the receiver's automation endpoint file: "/tmp", or
// MORVIK_TMP_DIR.
std::string EndpointFileDirectory();
