#pragma once

#include "IMenubarVisibilityState.h"
#include "State.h"

#include <string>

namespace Receiver {

class MenubarVisibilityStateMachine;

// Base of the five toolbar visibility states: ignores every event, and lets a
// state ask its machine to show or hide the toolbar.
// Threads: GUI thread. Ownership: made by the machine, which holds it while it
// is current; the machine outlives it (a released state is deleted later, from
// the event loop, so a state may end its own timer slot by a transition).
class MenubarVisibilityState : public IMenubarVisibilityState, public ZyrUtilities::State
{
    Q_OBJECT

public:
    MenubarVisibilityState(const std::string& name, MenubarVisibilityStateMachine* machine);

    void onMouseInRange() override {}
    void onMouseOutRange() override {}
    void onShowMenubar() override {}
    void onHideMenubar() override {}
    virtual void showMenubar();
    virtual void hideMenubar();

public slots:
    void onShowTimerThresholdReached() override {}
    void onHideTimerThresholdReached() override {}

protected:
    MenubarVisibilityStateMachine* m_machine; // not owned
};

} // namespace Receiver
