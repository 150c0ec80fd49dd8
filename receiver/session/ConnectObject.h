#pragma once

#include "ReceiverSession.h"

#include <ISenderIntf.h>

#include <QObject>

#include <atomic>
#include <memory>

namespace Receiver {

// Hands one connect-state event from a connect or reconnect thread to the GUI
// thread. It belongs to the GUI thread, which handles the event, marks the shared
// done flag and deletes the object later; the waiting worker only reads the flag,
// so no object is ever destroyed off its own thread. An event of a cancelled
// connect (the session torn down meanwhile) is dropped unhandled.
// Threads: made on the worker, moved to the GUI thread; customEvent on the GUI thread.
class ReceiverSession::ConnectObject final : public QObject
{
public:
    ConnectObject(ReceiverSession* session, const Sender::IDisplayPropertiesPtr& properties,
                  std::shared_ptr<std::atomic<bool>> done, std::shared_ptr<std::atomic<bool>> token);

protected:
    void customEvent(QEvent* event) override;

private:
    ReceiverSession* m_session;
    Sender::IDisplayPropertiesPtr m_displayProperties;
    std::shared_ptr<std::atomic<bool>> m_done;
    // False once the connect was cancelled: the session may be gone, the event is dropped.
    std::shared_ptr<std::atomic<bool>> m_token;
};

} // namespace Receiver
