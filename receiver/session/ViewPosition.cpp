#include "ViewPosition.h"

#include <QEvent>
#include <QWidget>

namespace Receiver {

ViewPosition::ViewPosition(QWidget* widget)
{
    if (!widget)
        return;
    take(widget->x(), widget->y());
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, [this] { take(0, 0); });
}

bool ViewPosition::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::ParentChange:
        if (const auto* widget = qobject_cast<const QWidget*>(watched))
            take(widget->x(), widget->y());
        break;
    default:
        break;
    }
    return false;
}

void ViewPosition::take(int x, int y)
{
    m_x.store(x);
    m_y.store(y);
}

} // namespace Receiver
