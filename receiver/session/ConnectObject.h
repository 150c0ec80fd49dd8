#pragma once

#include "ConnectReconnectThread.h"

#include <ISenderIntf.h>

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

namespace Receiver {

// Hands one connect-state event from a connect or reconnect thread to the GUI
// thread. It belongs to the GUI thread, which handles the event, marks the shared
// flags and deletes the object later; the waiting worker only reads the flags,
// so no object is ever destroyed off its own thread. The event of a worker that
// was stopped meanwhile is dropped unhandled, except a reconnect's disconnect
// report, which still reaches a session that was not deleted meanwhile.
// Threads: made on the worker, moved to the GUI thread; customEvent on the GUI thread.
class ReceiverSession::ConnectObject final : public QObject
{
public:
    // What the worker and the GUI thread share: taken once the GUI thread has
    // begun to handle the event, done once it has handled it.
    struct State
    {
        std::atomic<bool> taken{false};
        std::atomic<bool> done{false};
    };

    // A thread object never started, for the thread library's millisecond
    // sleep of the waiting worker (its own, on its stack: the object itself
    // belongs to the GUI thread).
    class Sleep final : public QThread
    {
    protected:
        void run() override {}
    };

    ConnectObject(ReceiverSession* session, const Sender::IDisplayPropertiesPtr& properties,
                  std::shared_ptr<State> state, IceUtil::Handle<ConnectReconnectThread> worker);

protected:
    void customEvent(QEvent* event) override;

private:
    // The event's step on the GUI thread: connected, reconnected, or its signals.
    void dispatch(int type, QEvent* event);

    ReceiverSession* m_session;
    // Null once the session was deleted (on the GUI thread, which also runs customEvent).
    QPointer<ReceiverSession> m_sessionAlive;
    Sender::IDisplayPropertiesPtr m_displayProperties;
    std::shared_ptr<State> m_state;
    // The connect or reconnect thread that posted the event (null for another
    // caller): once it was stopped, nothing of the session is touched.
    IceUtil::Handle<ConnectReconnectThread> m_worker;
};

} // namespace Receiver
