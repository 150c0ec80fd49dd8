/*
 * Runs the status line from one timer that calls either the text step or the fade step. A text
 * tick shows the front of the queue; with the queue empty it starts a fade if text is still
 * visible, or stops the timer until the next message. The end of a fade switches back to text
 * ticks. Messages and label changes that arrive during a fade wait for its end.
 */
#include "StatusWidget.h"

#include "VrxStatusEvent.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMovie>
#include <QPalette>
#include <QTimer>

namespace Receiver {

StatusWidget::StatusWidget(QWidget* panel, QLabel* statusLabel)
    : QWidget(panel), m_timer(new QTimer(this)), m_statusLabel(statusLabel),
      m_font(QStringLiteral("Helvetica"), 10, QFont::Normal, true)
{
    hide(); // drives the labels, never shows itself
    m_movie = new QMovie(
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/resources/lumo.gif")),
        QByteArray(), this);
    m_busyLabel = new QLabel(panel);
    m_busyLabel->setGeometry(0, 0, 479, 67);
    m_busyLabel->setMovie(m_movie);

    if (m_statusLabel) {
        m_statusLabel->setTextFormat(Qt::PlainText);
        m_statusLabel->setFont(m_font);
        m_statusLabel->show();
    }
    m_queue.clear();
    setReady();
    // Read once: a later palette change of the panel does not alter the colour the fade ends in.
    const QPalette& background = panel ? panel->palette() : palette();
    m_targetColor = background.brush(background.currentColorGroup(),
                                     panel ? panel->backgroundRole() : backgroundRole())
                        .color();
    m_fadeSteps = FadeSteps;
    runTimer(&StatusWidget::slotUpdateStatus, StatusPeriodMs);
}

StatusWidget::~StatusWidget()
{
    m_timer->stop();
    // The labels are held through QPointer: when the panel goes, its form (made
    // before the status line) has deleted the status label already.
    if (m_statusLabel)
        m_statusLabel->hide();
    delete m_statusLabel.data();
    delete m_busyLabel.data();
}

void StatusWidget::runTimer(void (StatusWidget::*slot)(), int periodMs)
{
    // The old connection goes first so that a tick reaches one slot only; on the first call the
    // handle is empty and this does nothing.
    disconnect(m_timerSlot);
    m_timer->stop();
    m_timerSlot = connect(m_timer, &QTimer::timeout, this, slot);
    m_timer->start(periodMs);
}

void StatusWidget::addStatusMessage(const VrxStatusEvent* event)
{
    m_queue.push_back(Message{event->getText(), event->isKeep()});
    // The end of the fade restarts the text ticks: a message arriving at step 10 of 30 waits about
    // 400 ms for the fade, then 2000 ms more.
    if (m_isFading)
        return;
    checkStatusLabel();
    if (!m_timer->isActive())
        m_timer->start(StatusPeriodMs);
    slotUpdateStatus();
}

void StatusWidget::setStatusLabel(QLabel* label)
{
    m_pendingLabel = label;
    if (!m_isFading)
        checkStatusLabel();
}

void StatusWidget::checkStatusLabel()
{
    if (!m_pendingLabel)
        return;
    const QString text = m_statusLabel ? m_statusLabel->text() : QString();
    m_pendingLabel->setTextFormat(Qt::PlainText);
    m_pendingLabel->setText(text);
    // When the line is given the label it already has, clearing would lose the text just set.
    if (m_statusLabel && m_statusLabel != m_pendingLabel)
        m_statusLabel->clear();
    m_statusLabel = m_pendingLabel;
    m_statusLabel->setFont(m_font);
    m_pendingLabel = nullptr;
}

void StatusWidget::setBusy()
{
    m_movie->start();
    if (m_busyLabel)
        m_busyLabel->show();
}

void StatusWidget::setReady()
{
    if (m_busyLabel)
        m_busyLabel->hide();
    m_movie->stop();
}

void StatusWidget::setLabelColor(const QColor& color)
{
    if (!m_statusLabel)
        return;
    // On a copy of the status line's own palette.
    QPalette palette = this->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, color);
    m_statusLabel->setPalette(palette);
}

void StatusWidget::slotUpdateStatus()
{
    if (m_queue.empty()) {
        if (m_statusLabel && !m_statusLabel->text().isEmpty())
            startFade();
        else
            m_timer->stop();
        return;
    }
    // A keep text alone in the queue is set again at each tick. Once a second text joins, the size
    // is 2, so the keep text is shown once more and removed, and the second follows at the next
    // tick.
    const Message& message = m_queue.front();
    m_currentColor = QColor(0, 0, 0);
    setLabelColor(m_currentColor);
    if (m_statusLabel)
        m_statusLabel->setText(QString::fromUtf8(message.text.c_str()));
    // An in-progress text stands while nothing newer is queued.
    if (!(message.keep && m_queue.size() == 1))
        m_queue.pop_front();
}

void StatusWidget::startFade()
{
    m_isFading = true;
    m_currentColor = QColor(0, 0, 0);
    // Integer division keeps the sum at or below the target: a channel of 240 gets steps of 8 and
    // ends at 240, one of 236 gets steps of 7 and ends at 210. The text is cleared right after the
    // last step.
    m_stepColor = QColor(m_targetColor.red() / m_fadeSteps, m_targetColor.green() / m_fadeSteps,
                         m_targetColor.blue() / m_fadeSteps);
    m_fadeStep = 0;
    runTimer(&StatusWidget::slotUpdateFade, FadeStepMs);
}

void StatusWidget::slotUpdateFade()
{
    m_currentColor = QColor(m_currentColor.red() + m_stepColor.red(), m_currentColor.green() + m_stepColor.green(),
                            m_currentColor.blue() + m_stepColor.blue());
    setLabelColor(m_currentColor);
    if (++m_fadeStep < m_fadeSteps)
        return;
    runTimer(&StatusWidget::slotUpdateStatus, AfterFadePeriodMs);
    m_isFading = false;
    // With the text gone, a tick on an empty queue stops the timer instead of fading again.
    if (m_statusLabel)
        m_statusLabel->clear();
}

} // namespace Receiver
