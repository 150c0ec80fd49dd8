#pragma once

#include <QObject>

class QMouseEvent;

namespace Receiver {

// Decides when a session window shows its toolbar. This is its least form: a
// show request shows and a hide request hides at once; the automatic showing
// while the pointer rests at the top edge, with its timers, is still to come.
// Threads: GUI thread. Ownership: a member of the session window.
class MenubarVisibilityStateMachine final : public QObject
{
    Q_OBJECT

public:
    MenubarVisibilityStateMachine() = default;

    void onShowMenubar();
    void onHideMenubar();
    // The pointer moved over the view or the window (unused in this form).
    void mouseMoveEvent(QMouseEvent* event);
    bool isMenubarShown() const { return m_shown; }

signals:
    void signalShowMenubar(bool on);

private:
    bool m_shown = false;
};

} // namespace Receiver
