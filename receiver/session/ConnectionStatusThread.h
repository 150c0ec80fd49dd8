#pragma once

#include "ReceiverSession.h"

#include <IceUtil/Monitor.h>
#include <IceUtil/Mutex.h>
#include <IceUtil/Thread.h>
#include <IceUtil/Time.h>

#include <atomic>

namespace Receiver {

// The session's connection-status thread: once a period it computes the health
// of the connection (0 ok, 1 warning, 2 error) and, while the session is
// connected, reports each change by Qt signal and callback signal.
// Threads: stop from any thread but this one; the signals are emitted here.
// Owned by the session through a handle; started detached.
class ReceiverSession::ConnectionStatusThread final : public IceUtil::Thread
{
public:
    ConnectionStatusThread(ReceiverSession& session, int periodMs)
        : m_session(session), m_period(IceUtil::Time::milliSeconds(periodMs)) {}

    IceUtil::ThreadControl start();
    // Wakes the thread and returns at once.
    void stop();
    bool isAlive() const { return m_alive; }
    void run() override;

private:
    // One pass; returns the status to keep as the previous one.
    int pass(int previous);
    void wait();

    ReceiverSession& m_session;
    IceUtil::Monitor<IceUtil::Mutex> m_monitor;
    IceUtil::Time m_period;
    bool m_stop = false;
    std::atomic<bool> m_alive{false};
};

} // namespace Receiver
