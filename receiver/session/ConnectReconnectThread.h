#pragma once

#include "ReceiverSession.h"

#include <IceUtil/Monitor.h>
#include <IceUtil/Mutex.h>
#include <IceUtil/Thread.h>

#include <atomic>
#include <mutex>

class QThread;

namespace Receiver {

// Base of the session's connect and reconnect threads. Connects and reconnects
// of every session of the process run one at a time: each thread holds the
// process-wide turn (m_mutex) for its whole run, credential prompts and the
// hand-off to the GUI thread included. A stopped thread that still waits for
// its turn gives up without it, and a credential prompt it waits in ends as
// cancelled, so that a GUI thread waiting for its end never waits for itself.
// Threads: start on the GUI thread; stop from any thread but this one; run on
// its own thread. Owned through handles by the session and, while it runs, by
// itself; started detached, never joined.
class ReceiverSession::ConnectReconnectThread : public IceUtil::Thread
{
public:
    explicit ConnectReconnectThread(ReceiverSession* session);
    ~ConnectReconnectThread() override;
    ConnectReconnectThread(const ConnectReconnectThread&) = delete;
    ConnectReconnectThread& operator=(const ConnectReconnectThread&) = delete;

    void run() override = 0;
    // Marks the thread alive, then starts it with the default stack size.
    virtual IceUtil::ThreadControl start();
    // Asks the thread to stop and force-closes the connection of the session's
    // security context, so that a remote call waiting on it fails at once.
    // Never waits.
    virtual void stop();
    // False once run has ended.
    virtual bool isAlive() const { return m_alive; }
    // True once stop was called. Any thread.
    bool isStopped() const { return m_stop; }

protected:
    // At the start of run: waits for the turn; false, without it, when stopped.
    bool enter();
    // At the end of run: the thread is no longer alive, then the turn goes back
    // (when enter took it). The thread touches the session no more after this.
    void leave(bool hadTurn);

    ReceiverSession* m_session;
    std::atomic<bool> m_alive{false};
    std::atomic<bool> m_stop{false};
    // The process's one connect turn: m_turnTaken under this monitor, which a
    // stop wakes.
    static IceUtil::Monitor<IceUtil::Mutex> m_mutex;

private:
    void closeSecurityConnection();

    static bool m_turnTaken;
    // The Qt thread object of this thread while run runs: stop asks it to
    // interrupt, which ends a credential prompt the thread waits in.
    std::mutex m_qthreadMutex;
    QThread* m_qthread = nullptr;
};

} // namespace Receiver
