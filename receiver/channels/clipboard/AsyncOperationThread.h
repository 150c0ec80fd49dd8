#pragma once

#include "IAsyncOperation.h"

#include <IceUtil/Monitor.h>
#include <IceUtil/Mutex.h>
#include <IceUtil/Thread.h>

#include <atomic>
#include <deque>

namespace ZyrClipboard {

class IClipboard;

// The operation thread of one clipboard endpoint: runs the operations scheduled
// on it one at a time, in the order scheduled, so that no caller ever waits for
// clipboard work. Each pass takes at most one operation, after waiting for a
// notification or for 100 ms, so operations queued while another runs follow
// it about 100 ms apart; idle, it sees the stop flag every 100 ms.
//
// Threads: schedule and stop from any thread (an operation may schedule on its
// own thread); run is the thread body. An IceUtil::Exception (and any other)
// thrown by an operation is logged and the loop goes on. When the loop ends it
// releases the operations it never ran, on this thread.
// Ownership: the endpoint holds it through a handle, starts it and stops it,
// then joins it (or detaches it, when its last handle goes on this very thread,
// or when the thread may be waiting for a sender); Ice holds it too while run
// executes, so a detached thread ends by itself.
class AsyncOperationThread final : public IceUtil::Thread
{
public:
    explicit AsyncOperationThread(IClipboard& clipboard);
    ~AsyncOperationThread() override;

    // Appends operation to the queue and wakes the loop; never runs or waits for it.
    void schedule(const IAsyncOperationPtr& operation);
    // Sets the stop flag and wakes the loop; returns at once. The operation
    // running finishes; no further one runs.
    void stop();
    // Ends the thread's life with its owner: joins it from another thread, or
    // detaches it when called on the thread itself.
    void joinOrDetach();
    // Lets the stopped thread end by itself after the operation it runs.
    void detach();

    void run() override;

private:
    // After one wait of up to 100 ms, the front operation; null if none.
    IAsyncOperationPtr next();
    void runOne(const IAsyncOperationPtr& operation);

    IClipboard& m_clipboard;
    IceUtil::Monitor<IceUtil::Mutex> m_monitor;
    std::deque<IAsyncOperationPtr> m_operations;
    std::atomic<bool> m_stopped{false};
};

typedef IceUtil::Handle<AsyncOperationThread> AsyncOperationThreadPtr;

} // namespace ZyrClipboard
