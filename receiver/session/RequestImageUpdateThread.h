#pragma once

#include "ReceiverSession.h"

#include <IceUtil/Monitor.h>
#include <IceUtil/Mutex.h>
#include <IceUtil/Thread.h>

#include <atomic>

namespace Receiver {

// The session's image-request thread: sleeps until the receiver is ready for more
// frames, then tops the outstanding requests up to the session's limit.
// Threads: readyForImageUpdate from any thread (the frame end on an Ice dispatch
// thread, the GUI thread); stop from the GUI thread, never from this thread.
// Owned by the session through a handle; started detached.
class ReceiverSession::RequestImageUpdateThread final : public IceUtil::Thread
{
public:
    explicit RequestImageUpdateThread(ReceiverSession& session) : m_session(session) {}

    IceUtil::ThreadControl start();
    void readyForImageUpdate();
    // Wakes the thread and returns once run has ended.
    void stop();
    bool isAlive() const { return m_alive; }
    void run() override;

private:
    IceUtil::Monitor<IceUtil::Mutex> m_monitor;
    bool m_stop = false;
    ReceiverSession& m_session;
    bool m_ready = false;
    std::atomic<bool> m_alive{false};
};

} // namespace Receiver
