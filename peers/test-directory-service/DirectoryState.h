#pragma once

#include "CallLog.h"
#include "DirectoryScript.h"

#include <Ice/Connection.h>
#include <Ice/Identity.h>

#include <map>
#include <mutex>
#include <vector>

namespace TestPeer {

// What the directory service's servants share: the script (with the accounts'
// stored settings), the call record, and which account each open session has
// logged in (-1: none yet). Servants take the mutex on Ice dispatch threads;
// the facade takes it on the test's thread. The connections sessions were
// asked for on tell when a client has ended its side.
struct DirectoryState
{
    std::mutex mutex;
    DirectoryScript script;
    std::map<Ice::Identity, int> sessions;
    std::vector<Ice::ConnectionPtr> clients;
    CallLog log;
};

} // namespace TestPeer
