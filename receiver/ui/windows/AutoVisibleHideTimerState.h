#pragma once

#include "MenubarVisibilityState.h"

#include <QTimer>

namespace Receiver {

// The automatically shown toolbar hides when the single-shot timer elapses; the
// pointer coming back into the band cancels, a show request pins the toolbar,
// a hide request hides it at once. Entering starts the timer, leaving stops it.
class AutoVisibleHideTimerState final : public MenubarVisibilityState
{
    Q_OBJECT

public:
    explicit AutoVisibleHideTimerState(MenubarVisibilityStateMachine* machine);

    void onMouseInRange() override;
    void onShowMenubar() override;
    void onHideMenubar() override;
    void onEnter() override;
    void onExit() override;
    virtual void startTimer();
    virtual void stopTimer();

public slots:
    void onHideTimerThresholdReached() override;

private:
    QTimer m_timer;
};

} // namespace Receiver
