/*
 * Hands an event to a target's customEvent(): directly on the recorded main thread, through Qt's
 * event queue from any other.
 */
#include "CustomEventInvoker.h"

#include <QCoreApplication>
#include <QThread>

namespace ZyrUtilities {

namespace {
// Gives invoke() access to QObject::customEvent, which is protected.
class EventTarget : public QObject
{
public:
    static void deliver(QObject* target, QEvent* event)
    {
        (target->*(&EventTarget::customEvent))(event);
    }
};
} // namespace

pthread_t CustomEventInvoker::m_mainThreadId = pthread_self();

void CustomEventInvoker::initMainThreadId()
{
    m_mainThreadId = pthread_self();
}

bool CustomEventInvoker::isMainThread()
{
    return pthread_equal(pthread_self(), m_mainThreadId);
}

void CustomEventInvoker::invoke(QObject* target, QEvent* event)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Qt lets an object be moved only from its own thread, hence the last test; without the move,
    // a posted event would go to the worker thread's queue.
    if (app && target->thread() != app->thread() && target->thread() == QThread::currentThread())
        target->moveToThread(app->thread());

    if (isMainThread()) {
        EventTarget::deliver(target, event);
        // postEvent() takes ownership of the event but direct delivery does not, so events must
        // come from new.
        delete event;
    } else {
        QCoreApplication::postEvent(target, event);
    }
}

} // namespace ZyrUtilities
