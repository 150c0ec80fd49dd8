/*
 * Runs the toolbar's visibility as a chain of short-lived state objects. Events, including pointer
 * moves sorted by height, go to the current state, which answers by calling one of the set...State
 * methods; that builds a fresh state and setState swaps it in. The entry action of a state that
 * shows or hides the toolbar comes back through notifyShowMenubar or notifyHideMenubar and leaves
 * as signalShowMenubar.
 */
#include "MenubarVisibilityStateMachine.h"

#include "AutoVisibleHideTimerState.h"
#include "AutoVisibleState.h"
#include "HiddenStartShowTimerState.h"
#include "HiddenState.h"
#include "ManualVisibleState.h"

#include <QMouseEvent>

namespace Receiver {

MenubarVisibilityStateMachine::MenubarVisibilityStateMachine() : m_state(makeState<HiddenState>()) {}

MenubarVisibilityStateMachine::~MenubarVisibilityStateMachine()
{
    // The flag must change before the reset, because the deleter reads it: a deferred delete would
    // leave the state alive with a pointer to a destroyed machine.
    m_isReleaseDeferred = false;
    m_state.reset();
}

template <class S> std::shared_ptr<IMenubarVisibilityState> MenubarVisibilityStateMachine::makeState()
{
    // The deleter captures this machine, so a state's last reference must go while the machine
    // still exists.
    return std::shared_ptr<IMenubarVisibilityState>(new S(this),
                                                   [this](IMenubarVisibilityState* s) { releaseState(s); });
}

void MenubarVisibilityStateMachine::releaseState(IMenubarVisibilityState* state) const
{
    if (m_isReleaseDeferred)
        state->deleteLater();
    else
        delete state;
}

void MenubarVisibilityStateMachine::setState(std::shared_ptr<IMenubarVisibilityState> next)
{
    m_state->onExit();
    // Drops the old state, often while one of its own methods is still on the call stack;
    // deleteLater keeps that object valid until the method returns.
    m_state = std::move(next);
    m_state->onEnter();
}

std::string MenubarVisibilityStateMachine::getStateName() const
{
    return m_state->getStateName();
}

void MenubarVisibilityStateMachine::onMouseInRange()
{
    m_state->onMouseInRange();
}

void MenubarVisibilityStateMachine::onMouseOutRange()
{
    m_state->onMouseOutRange();
}

void MenubarVisibilityStateMachine::onShowMenubar()
{
    m_state->onShowMenubar();
}

void MenubarVisibilityStateMachine::onHideMenubar()
{
    m_state->onHideMenubar();
}

void MenubarVisibilityStateMachine::onShowTimerThresholdReached()
{
    m_state->onShowTimerThresholdReached();
}

void MenubarVisibilityStateMachine::onHideTimerThresholdReached()
{
    m_state->onHideTimerThresholdReached();
}

void MenubarVisibilityStateMachine::mouseMoveEvent(QMouseEvent* event)
{
    // With a threshold of 4, y = 0 to 3 is in range; y = 4 and y = -1 are both out.
    const int y = event->pos().y();
    if (y >= 0 && y < yPixelThreshold)
        onMouseInRange();
    else
        onMouseOutRange();
}

void MenubarVisibilityStateMachine::notifyShowMenubar()
{
    emit signalShowMenubar(true);
}

void MenubarVisibilityStateMachine::notifyHideMenubar()
{
    emit signalShowMenubar(false);
}

void MenubarVisibilityStateMachine::setHiddenState()
{
    setState(makeState<HiddenState>());
}

void MenubarVisibilityStateMachine::setManualVisibleState()
{
    setState(makeState<ManualVisibleState>());
}

void MenubarVisibilityStateMachine::setHiddenStartShowTimerState()
{
    setState(makeState<HiddenStartShowTimerState>());
}

void MenubarVisibilityStateMachine::setAutoVisibleState()
{
    setState(makeState<AutoVisibleState>());
}

void MenubarVisibilityStateMachine::setAutoVisibleHideTimerState()
{
    setState(makeState<AutoVisibleHideTimerState>());
}

} // namespace Receiver
