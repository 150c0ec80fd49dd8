#include "ConnectObject.h"

#include "ConnectEvents.h"
#include "Sleep.h"

#include <QCoreApplication>

namespace Receiver {

ReceiverSession::ConnectObject::ConnectObject(ReceiverSession* session,
                                              const Sender::IDisplayPropertiesPtr& properties,
                                              std::shared_ptr<std::atomic<bool>> done)
    : m_session(session), m_displayProperties(properties), m_done(std::move(done))
{
}

void ReceiverSession::ConnectObject::customEvent(QEvent* event)
{
    const int type = event->type();
    if (type == ConnectedEvent::getEventID())
        m_session->connected(m_displayProperties);
    else if (type == ReconnectedEvent::getEventID())
        m_session->reconnected(m_displayProperties);
    else
        m_session->emitSignalFromEvent(event);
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
    ConnectObject* object = new ConnectObject(this, properties, done);
    object->moveToThread(application->thread());
    QCoreApplication::postEvent(object, event);
    while (!*done) {
        ZyrUtilities::Sleep().msleep(80);
        if (QCoreApplication::closingDown())
            break;  // abandoned: the event is discarded with the application
    }
}

} // namespace Receiver
