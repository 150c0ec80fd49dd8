#pragma once

// Process-wide values of the connection flow that the main window and the
// session bar share with it.

#include <atomic>
#include <string>

// The user name of the latest assignment lookup, and of the first lookup
// since the last Connect (the main window empties it on Connect). Written by
// the connection manager and read by the session bar; GUI thread only.
extern std::string g_ConnectionUser;
extern std::string g_FirstConnectionUser;

// The protocol chosen in the main window's options (0 Automatic, 1 RDP, 3 the
// remote-display protocol); 0 at start. Written on the GUI thread whenever the
// main window reads its options; read by the request worker and the dispatch.
extern std::atomic<int> g_SelectedProtocol;
