/*
 * Defines the shared connection values: empty user names and protocol 0.
 */
#include "ConnectionGlobals.h"

std::string g_ConnectionUser;
std::string g_FirstConnectionUser;
std::atomic<int> g_SelectedProtocol{0};
