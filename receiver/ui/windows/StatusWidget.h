#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <string>

class QMovie;
class QTimer;
class VrxStatusEvent;

namespace Receiver {

// Drives the control panel's status line: queues the status texts, shows each in
// black for at least one tick (2500 ms, 2000 ms after a fade), keeps an
// in-progress text standing while nothing newer is queued, fades the last text
// into the panel's background in 30 steps of 20 ms and clears it, and plays the
// busy animation over the panel's picture. Never shown itself: it drives the two
// labels. Texts are always shown as plain text.
//
// Threads: GUI thread only (status texts from other threads arrive as posted
// VrxStatusEvents, which the panel hands over). Ownership: the panel creates it
// as its child; the status label belongs to the panel's form; the busy label is
// made here as a child of the panel.
class StatusWidget final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int StatusPeriodMs = 2500;
    static constexpr int AfterFadePeriodMs = 2000;
    static constexpr int FadeStepMs = 20;
    static constexpr int FadeSteps = 30;

    // panel: parent of the busy label, and whose background the fade ends in.
    StatusWidget(QWidget* panel, QLabel* statusLabel);
    ~StatusWidget() override;

    // Queues a copy of the event's text and flag; shows it now unless a fade runs.
    void addStatusMessage(const VrxStatusEvent* event);
    // Moves the line to label: now, or with the next message when a fade runs.
    void setStatusLabel(QLabel* label);
    void setBusy();
    void setReady();

public slots:
    void slotUpdateStatus();
    void slotUpdateFade();

private:
    struct Message
    {
        std::string text; // UTF-8
        bool keep;
    };

    void checkStatusLabel();
    void startFade();
    void setLabelColor(const QColor& color);
    // The timer runs exactly one of the two slots.
    void runTimer(void (StatusWidget::*slot)(), int periodMs);

    QTimer* m_timer;
    QMetaObject::Connection m_timerSlot;
    QPointer<QLabel> m_statusLabel;
    QPointer<QLabel> m_pendingLabel;
    QFont m_font;
    QPointer<QLabel> m_busyLabel;
    QMovie* m_movie;
    bool m_isFading = false;
    QColor m_currentColor;
    QColor m_targetColor;
    QColor m_stepColor;
    int m_fadeStep = 0;
    int m_fadeSteps = FadeSteps;
    std::deque<Message> m_queue;
};

} // namespace Receiver
