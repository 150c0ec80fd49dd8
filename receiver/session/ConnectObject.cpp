#include "ConnectObject.h"

#include "ConnectEvents.h"
#include "Sleep.h"

#include <QCoreApplication>

namespace Receiver {

ReceiverSession::ConnectObject::ConnectObject(ReceiverSession* session,
                                              const Sender::IDisplayPropertiesPtr& properties,
                                              std::shared_ptr<std::atomic<bool>> done,
                                              std::shared_ptr<std::atomic<bool>> token)
    : m_session(session), m_displayProperties(properties), m_done(std::move(done)), m_token(std::move(token))
{
}

void ReceiverSession::ConnectObject::customEvent(QEvent* event)
{
    const int type = event->type();
    if (!*m_token) {
        // cancelled: nothing of the session is touched
    } else if (type == ConnectedEvent::getEventID()) {
        m_session->connected(m_displayProperties);
    } else if (type == ReconnectedEvent::getEventID()) {
        m_session->reconnected(m_displayProperties);
    } else {
        m_session->emitSignalFromEvent(event);
    }
    *m_done = true;
    deleteLater();
}

void ReceiverSession::postCustomEvent(QEvent* event, Sender::IDisplayPropertiesPtr properties)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        delete event;
        return;
    }
    const auto done = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> token = m_connectToken;
    ConnectObject* object = new ConnectObject(this, properties, done, token);
    object->moveToThread(application->thread());
    QCoreApplication::postEvent(object, event);
    while (!*done) {
        ZyrUtilities::Sleep().msleep(80);
        if (QCoreApplication::closingDown() || !*token)
            break;  // abandoned: the event is discarded with the application
    }
}

} // namespace Receiver
