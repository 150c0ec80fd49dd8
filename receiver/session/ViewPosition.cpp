#include "ViewPosition.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QThread>

namespace Receiver {

ViewPosition::ViewPosition(QWidget& widget) : m_widget(&widget)
{
    refresh();
    widget.installEventFilter(this);
    connect(&widget, &QObject::destroyed, this, [this] {
        m_widget.clear();
        refresh();
    });
    // A hidden widget moves without an event: the copy is taken again at every
    // turn of the loop, whether it then waits for events or not.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(thread())) {
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &ViewPosition::refresh);
        connect(loop, &QAbstractEventDispatcher::awake, this, &ViewPosition::refresh);
    }
}

int ViewPosition::x() const
{
    if (isGuiThread())
        return m_widget ? m_widget->x() : 0;
    return m_x.load();
}

int ViewPosition::y() const
{
    if (isGuiThread())
        return m_widget ? m_widget->y() : 0;
    return m_y.load();
}

bool ViewPosition::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::ParentChange:
        refresh();
        break;
    default:
        break;
    }
    return false;
}

void ViewPosition::refresh()
{
    const QWidget* widget = m_widget.data();
    m_x.store(widget ? widget->x() : 0);
    m_y.store(widget ? widget->y() : 0);
}

bool ViewPosition::isGuiThread() const
{
    return QThread::currentThread() == thread();
}

} // namespace Receiver
