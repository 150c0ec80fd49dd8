#pragma once

// The assignment queue as the launchers and the receiver's event sinks reach
// it, held while the object lives: LaunchQueue()->SetAssignmentConnected(id)
// holds it for that one call. Any thread.
//
// The process's queue, held (CxAssignmentQueue::Hold: the end's deletion
// waits for it). While none is registered (before start-up, from the end on)
// an empty queue of the launchers' own that knows no assignment: every state
// change does nothing there and every watch loop ends.

#include "CxAssignmentQueue.h"

class LaunchQueue final
{
public:
    LaunchQueue();
    LaunchQueue(const LaunchQueue&) = delete;
    LaunchQueue& operator=(const LaunchQueue&) = delete;

    ostrel_dovra_clientlib::CxAssignmentQueue* operator->() const { return m_queue; }
    ostrel_dovra_clientlib::CxAssignmentQueue& operator*() const { return *m_queue; }

private:
    ostrel_dovra_clientlib::CxAssignmentQueue::Hold m_hold;
    ostrel_dovra_clientlib::CxAssignmentQueue* m_queue;
};
