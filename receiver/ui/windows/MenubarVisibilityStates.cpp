// The five states of the toolbar visibility machine and their common base.
#include "AutoVisibleHideTimerState.h"
#include "AutoVisibleState.h"
#include "HiddenStartShowTimerState.h"
#include "HiddenState.h"
#include "ManualVisibleState.h"
#include "MenubarVisibilityStateMachine.h"

#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "ViewSettings.h"

namespace Receiver {

MenubarVisibilityState::MenubarVisibilityState(const std::string& name, MenubarVisibilityStateMachine* machine)
    : ZyrUtilities::State(name), m_machine(machine)
{
}

// States reach the signal only through the machine, so listeners connect once and are unaffected
// by state changes.
void MenubarVisibilityState::showMenubar()
{
    m_machine->notifyShowMenubar();
}

void MenubarVisibilityState::hideMenubar()
{
    m_machine->notifyHideMenubar();
}

// ---- hidden ----

HiddenState::HiddenState(MenubarVisibilityStateMachine* machine) : MenubarVisibilityState("HiddenState", machine) {}

void HiddenState::onMouseInRange()
{
    // The setting is read on each in-range event, so a change takes effect with the next pointer
    // move. It guards only this way into the automatic states: a toolbar already shown
    // automatically still hides by timer after the setting is turned off.
    if (isAutoMenubarEnabled())
        m_machine->setHiddenStartShowTimerState();
}

void HiddenState::onShowMenubar()
{
    m_machine->setManualVisibleState();
}

void HiddenState::onEnter()
{
    // Also runs when a show wait is cancelled, so false can be emitted although the toolbar was
    // never shown.
    hideMenubar();
}

bool HiddenState::isAutoMenubarEnabled() const
{
    return ViewSettings::boolValue(*ZyrUtilities::Singleton<UserProperties>::Instance(), Keys::IsAutoMenubarEnabled,
                                   false);
}

// ---- shown on request ----

ManualVisibleState::ManualVisibleState(MenubarVisibilityStateMachine* machine)
    : MenubarVisibilityState("ManualVisibleState", machine)
{
}

// The one event this state acts on; the empty handlers of the base class swallow pointer moves, so
// leaving the band does not hide the toolbar.
void ManualVisibleState::onHideMenubar()
{
    m_machine->setHiddenState();
}

void ManualVisibleState::onEnter()
{
    showMenubar();
}

// ---- hidden, show timer running ----

HiddenStartShowTimerState::HiddenStartShowTimerState(MenubarVisibilityStateMachine* machine)
    : MenubarVisibilityState("HiddenStartShowTimerState", machine)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HiddenStartShowTimerState::onShowTimerThresholdReached);
}

// In-range moves are not handled here, so they do not restart the wait: entering the band at 0 ms
// and moving inside it at 900 ms still shows the toolbar at 1000 ms.
void HiddenStartShowTimerState::onMouseOutRange()
{
    m_machine->setHiddenState();
}

void HiddenStartShowTimerState::onShowMenubar()
{
    m_machine->setManualVisibleState();
}

// Cancels the wait, but a pointer still in the band starts a new one with its next move if the
// setting is on.
void HiddenStartShowTimerState::onHideMenubar()
{
    m_machine->setHiddenState();
}

// Emits nothing: the toolbar stays hidden until the timer elapses.
void HiddenStartShowTimerState::onEnter()
{
    startTimer();
}

void HiddenStartShowTimerState::onExit()
{
    // The state object outlives the transition until the event loop deletes it; a timer left
    // running could fire in that gap and push the machine out of its new state.
    stopTimer();
}

void HiddenStartShowTimerState::startTimer()
{
    m_timer.start(MenubarVisibilityStateMachine::thresholdMsecs);
}

void HiddenStartShowTimerState::stopTimer()
{
    m_timer.stop();
}

void HiddenStartShowTimerState::onShowTimerThresholdReached()
{
    m_machine->setAutoVisibleState();
}

// ---- shown automatically ----

AutoVisibleState::AutoVisibleState(MenubarVisibilityStateMachine* machine)
    : MenubarVisibilityState("AutoVisibleState", machine)
{
}

// The toolbar stays visible for now, since the next state's entry only starts a timer.
void AutoVisibleState::onMouseOutRange()
{
    m_machine->setAutoVisibleHideTimerState();
}

// Pins the toolbar: it was already visible, so true is emitted a second time, but from here the
// pointer no longer hides it.
void AutoVisibleState::onShowMenubar()
{
    m_machine->setManualVisibleState();
}

void AutoVisibleState::onHideMenubar()
{
    m_machine->setHiddenState();
}

void AutoVisibleState::onEnter()
{
    showMenubar();
}

// ---- shown automatically, hide timer running ----

AutoVisibleHideTimerState::AutoVisibleHideTimerState(MenubarVisibilityStateMachine* machine)
    : MenubarVisibilityState("AutoVisibleHideTimerState", machine)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AutoVisibleHideTimerState::onHideTimerThresholdReached);
}

// Coming back cancels the hiding, and the next departure waits the full period again: out at 0 ms,
// back at 600 ms, out at 800 ms hides at 1800 ms. Moves outside the band do not extend the wait.
void AutoVisibleHideTimerState::onMouseInRange()
{
    m_machine->setAutoVisibleState();
}

void AutoVisibleHideTimerState::onShowMenubar()
{
    m_machine->setManualVisibleState();
}

void AutoVisibleHideTimerState::onHideMenubar()
{
    m_machine->setHiddenState();
}

void AutoVisibleHideTimerState::onEnter()
{
    startTimer();
}

void AutoVisibleHideTimerState::onExit()
{
    // Needed for the same reason as in the show-timer state: the released object lives on for a
    // while and must not hide the toolbar later.
    stopTimer();
}

void AutoVisibleHideTimerState::startTimer()
{
    m_timer.start(MenubarVisibilityStateMachine::thresholdMsecs);
}

void AutoVisibleHideTimerState::stopTimer()
{
    m_timer.stop();
}

void AutoVisibleHideTimerState::onHideTimerThresholdReached()
{
    m_machine->setHiddenState();
}

} // namespace Receiver
