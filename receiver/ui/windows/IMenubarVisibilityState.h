#pragma once

#include "IState.h"

#include <QObject>

namespace Receiver {

// What a state of the toolbar visibility machine reacts to: the pointer moving
// into or out of the band at the window's top edge, explicit show and hide
// requests, and its two timers elapsing (slots, since timers reach them).
// Threads: GUI thread. Ownership: the machine holds its one current state.
class IMenubarVisibilityState : public QObject, public virtual ZyrUtilities::IState
{
    Q_OBJECT

public:
    virtual void onMouseInRange() = 0;
    virtual void onMouseOutRange() = 0;
    virtual void onShowMenubar() = 0;
    virtual void onHideMenubar() = 0;

public slots:
    virtual void onShowTimerThresholdReached() = 0;
    virtual void onHideTimerThresholdReached() = 0;
};

} // namespace Receiver
