#include "ConnectObject.h"

#include "ConnectEvents.h"

#include <QCoreApplication>

namespace Receiver {

ReceiverSession::ConnectObject::ConnectObject(ReceiverSession* session,
                                              const Sender::IDisplayPropertiesPtr& properties,
                                              std::shared_ptr<State> state,
                                              IceUtil::Handle<ConnectReconnectThread> worker)
    : m_session(session),
      m_sessionAlive(session),
      m_displayProperties(properties),
      m_state(std::move(state)),
      m_worker(std::move(worker))
{
}

void ReceiverSession::ConnectObject::customEvent(QEvent* event)
{
    const int type = event->type();
    // A stopped worker has dropped its link: its outcome is void, and its session
    // may be gone. Only the end of a reconnect is still reported, to a session
    // that is still there (stopped by the director's end, not deleted).
    const bool stopped = m_worker && m_worker->isStopped();
    if (stopped && !(type == DisconnectEvent::getEventID() && m_sessionAlive)) {
        // dropped
    } else {
        m_state->taken = true;
        dispatch(type, event);
    }
    m_state->done = true;
    deleteLater();
}

void ReceiverSession::ConnectObject::dispatch(int type, QEvent* event)
{
    if (type == ConnectedEvent::getEventID()) {
        m_session->connected(m_displayProperties);
    } else if (type == ReconnectedEvent::getEventID()) {
        m_session->reconnected(m_displayProperties);
    } else {
        m_session->emitSignalFromEvent(event);
    }
}

void ReceiverSession::postCustomEvent(QEvent* event, Sender::IDisplayPropertiesPtr properties)
{
    handOver(event, properties);
}

bool ReceiverSession::handOver(QEvent* event, const Sender::IDisplayPropertiesPtr& properties)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        delete event;
        return false;
    }
    // The caller is the session's connect or reconnect thread, which the GUI
    // thread does not replace while it runs.
    const IceUtil::Handle<ConnectReconnectThread> worker = m_connectReconnectThread;
    const auto state = std::make_shared<ConnectObject::State>();
    ConnectObject* object = new ConnectObject(this, properties, state, worker);
    object->moveToThread(application->thread());
    QCoreApplication::postEvent(object, event);
    ConnectObject::Sleep sleep;
    while (!state->done) {
        sleep.msleep(80);
        // Abandoned: the event is discarded with the application, or dropped
        // by the object once its worker was stopped. A stop from inside the
        // handling (a listener that ends the session) leaves it handled.
        if (QCoreApplication::closingDown() || (worker && worker->isStopped()))
            break;
    }
    return state->taken;
}

} // namespace Receiver
