#pragma once

#include "IMenubarVisibilityStateMachine.h"
#include "StateMachine.h"

#include <memory>
#include <string>

namespace Receiver {

// Decides when a session window shows its toolbar. Explicit show and hide
// requests pin and unpin it; with the setting IsAutoMenubarEnabled, a pointer
// resting in the 4-pixel band at the window's top shows it after one second, and
// it hides one second after the pointer has left the band. The answer is
// signalShowMenubar(bool), emitted on every entry into the hidden, manually
// shown and automatically shown states.
//
// Threads: GUI thread (the states' timers deliver there).
// Ownership: a member of the session window; it holds the only reference to its
// current state. A state left by a transition is deleted from the event loop,
// since the transition may run inside that state's own timer slot; the machine's
// destructor deletes its current state at once, without exit actions, so a
// running timer never elapses.
class MenubarVisibilityStateMachine final : public IMenubarVisibilityStateMachine, public ZyrUtilities::StateMachine
{
    Q_OBJECT

public:
    // The period of both timers and the height of the band at the top edge.
    static constexpr int thresholdMsecs = 1000;
    static constexpr int yPixelThreshold = 4;

    // Starts hidden without emitting anything.
    MenubarVisibilityStateMachine();
    ~MenubarVisibilityStateMachine() override;
    MenubarVisibilityStateMachine(const MenubarVisibilityStateMachine&) = delete;
    MenubarVisibilityStateMachine& operator=(const MenubarVisibilityStateMachine&) = delete;

    // The events, handed to the current state.
    void onMouseInRange() override;
    void onMouseOutRange() override;
    void onShowMenubar() override;
    void onHideMenubar() override;
    void onShowTimerThresholdReached() override;
    void onHideTimerThresholdReached() override;

    // A pointer move in the coordinates of the widget that saw it: in range when
    // 0 <= y < yPixelThreshold; x, buttons and modifiers do not count.
    void mouseMoveEvent(QMouseEvent* event) override;
    void notifyShowMenubar() override;
    void notifyHideMenubar() override;
    void setHiddenState() override;
    void setManualVisibleState() override;
    void setHiddenStartShowTimerState() override;
    void setAutoVisibleState() override;
    void setAutoVisibleHideTimerState() override;
    // States are not chosen by name here: accepted, and nothing happens.
    void setState(const std::string&) override {}
    std::string getStateName() const override;
    void onEnter() override {}
    void onExit() override {}
    // The transition: the current state's exit, the next becomes current, its entry.
    void setState(std::shared_ptr<IMenubarVisibilityState> next);

private:
    template <class S> std::shared_ptr<IMenubarVisibilityState> makeState();
    void releaseState(IMenubarVisibilityState* state) const;

    std::shared_ptr<IMenubarVisibilityState> m_state;
    // False while the destructor releases the current state: then at once.
    bool m_isReleaseDeferred = true;
};

} // namespace Receiver
