#pragma once

#include "CxAssignment.h"

#include <string>

namespace ostrel_dovra_clientlib {

// What the assignment queue tells about its entries. The queue calls every
// observer in registration order, with its own lock held, on whichever thread
// made the change (GUI, connection threads, receiver event threads): an
// observer must not call back into the queue and must not block; it posts an
// event to its own object and returns. The queue neither owns nor deletes
// observers; an observer removes itself before it goes.
class CxAssignmentQueueObserver
{
public:
    virtual ~CxAssignmentQueueObserver() = default;

    // An entry was queued; name is its display name, else its host name.
    virtual void OnAssignmentAdded(const std::string& name, int sessionId) = 0;
    // An entry became Unavailable or Failed through a state change.
    virtual void OnAssignmentFailed(const std::string& hostname, int sessionId) = 0;
    // An entry was taken (Pending or Unavailable), or became Connected,
    // Connecting or Disconnected; also for every entry of the bulk changes.
    virtual void OnAssignmentStateChanged(const std::string& hostname, int sessionId,
                                          CxAssignmentState state) = 0;
    // An entry left the active list.
    virtual void OnAssignmentRemoved(const std::string& hostname, int sessionId) = 0;
    // The queue is being deleted (the client's end): a thread that waits for
    // its changes stops waiting and leaves it (see CxAssignmentQueue::Waiter).
    virtual void OnQueueClosing() {}
};

} // namespace ostrel_dovra_clientlib
