/*
 * A top-level window with a host name label above the session's view. connected fills the label
 * and shows the window, and each move is reported through signalMoveEvent.
 */
#include "SessionWindowStandIn.h"

#include <QVBoxLayout>

namespace Receiver {

SessionWindowStandIn::SessionWindowStandIn(IUiDirector&) : QWidget(nullptr), m_hostLabel(new QLabel(this))
{
    // Keeps markup characters in a host name from being rendered as rich text.
    m_hostLabel->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_hostLabel);
    resize(640, 480);
}

void SessionWindowStandIn::setDisplayViewWidget(QWidget* view)
{
    m_view = view;
    if (view) {
        view->setParent(this);
        layout()->addWidget(view);
    }
}

void SessionWindowStandIn::connected(const QString& host)
{
    m_hostLabel->setText(host);
    show();
}

void SessionWindowStandIn::viewDisconnected()
{
    m_isViewConnected = false;
    m_isConnectionWarningShown = false;
}

void SessionWindowStandIn::slotResolutionModified(int width, int height)
{
    // Sizes of zero or less are ignored; others are queued, so the resize runs from the window's
    // own event loop.
    if (width > 0 && height > 0)
        QMetaObject::invokeMethod(this, [this, width, height] { resize(width, height); }, Qt::QueuedConnection);
}

void SessionWindowStandIn::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    emit signalMoveEvent();
}

} // namespace Receiver
