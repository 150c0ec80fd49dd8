#pragma once

#include "IMenubarVisibilityState.h"
#include "IStateMachine.h"

class QMouseEvent;

namespace Receiver {

// The toolbar visibility machine as its states see it: it takes the same events
// as its states, turns pointer moves into in-range and out-of-range events, says
// whether the toolbar should show (signalShowMenubar) and offers one setter per
// state. Threads: GUI thread.
class IMenubarVisibilityStateMachine : public IMenubarVisibilityState, public virtual ZyrUtilities::IStateMachine
{
    Q_OBJECT

public:
    virtual void mouseMoveEvent(QMouseEvent* event) = 0;
    virtual void notifyShowMenubar() = 0;
    virtual void notifyHideMenubar() = 0;
    virtual void setHiddenState() = 0;
    virtual void setManualVisibleState() = 0;
    virtual void setHiddenStartShowTimerState() = 0;
    virtual void setAutoVisibleState() = 0;
    virtual void setAutoVisibleHideTimerState() = 0;

signals:
    // true: show the toolbar; false: hide it. Repeated values are possible.
    void signalShowMenubar(bool show);
};

} // namespace Receiver
