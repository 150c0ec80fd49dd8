#pragma once

#include "MenubarVisibilityState.h"

#include <QTimer>

namespace Receiver {

// The toolbar is hidden and the pointer rests in the band: the toolbar shows
// automatically when the single-shot timer elapses; the pointer leaving the band
// or a hide request cancels, a show request pins the toolbar. Entering starts the
// timer, leaving stops it.
class HiddenStartShowTimerState final : public MenubarVisibilityState
{
    Q_OBJECT

public:
    explicit HiddenStartShowTimerState(MenubarVisibilityStateMachine* machine);

    void onMouseOutRange() override;
    void onShowMenubar() override;
    void onHideMenubar() override;
    void onEnter() override;
    void onExit() override;
    virtual void startTimer();
    virtual void stopTimer();

public slots:
    void onShowTimerThresholdReached() override;

private:
    QTimer m_timer;
};

} // namespace Receiver
