#pragma once

#include "CallLog.h"
#include "DirectoryScript.h"

#include <Ice/Identity.h>

#include <map>
#include <mutex>

namespace TestPeer {

// What the directory service's servants share: the script (with the accounts'
// stored settings), the call record, and which account each open session has
// logged in (-1: none yet). Servants take the mutex on Ice dispatch threads;
// the facade takes it on the test's thread.
struct DirectoryState
{
    std::mutex mutex;
    DirectoryScript script;
    std::map<Ice::Identity, int> sessions;
    CallLog log;
};

} // namespace TestPeer
