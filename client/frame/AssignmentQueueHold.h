#pragma once

// The process's assignment queue held by a thread other than the GUI thread
// (a connection thread, a launcher, a receiver event sink) from construction
// to destruction. Reading the queue and registering the hold happen under one
// lock, and whoever deletes the queue (the end, _g_Shutdown; or a test that
// replaces it) first unregisters it, tells it that it closes
// (IAssignmentQueue::Close) and then waits until every hold has gone: a hold
// never meets a deleted queue. A hold made once the queue is gone, or while
// it is being deleted, holds none (get() is null).
//
// Threads: any. A hold lives on the stack of the thread that made it, and
// only as long as a call or a few calls on the queue, or a wait that the
// queue's close ends: the deletion waits for it on the GUI thread.

class IAssignmentQueue;

class AssignmentQueueHold final
{
public:
    AssignmentQueueHold();
    ~AssignmentQueueHold();
    AssignmentQueueHold(const AssignmentQueueHold&) = delete;
    AssignmentQueueHold& operator=(const AssignmentQueueHold&) = delete;

    IAssignmentQueue* get() const { return m_queue; }

private:
    IAssignmentQueue* m_queue;
};
