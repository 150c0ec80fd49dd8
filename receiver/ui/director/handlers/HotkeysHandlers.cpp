// The Hotkeys tab's switches and group, and game mode.
#include "HotkeysGameModeHandler.h"
#include "HotkeysIsKeyRepeatEnabledHandler.h"
#include "HotkeysIsMutableHandler.h"
#include "HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler.h"
#include "HotkeysIsSendFirstKeyInSequenceEnabledHandler.h"
#include "HotkeysSetupModeHandler.h"

#include "DisplayView.h"
#include "SettingKeys.h"
#include "UIDirector.h"

namespace Receiver {

using namespace HandlerSupport;
using Panel = VrxMainUI;

// Supplies only the panel step for the group. The three switch handlers below name
// Keys::HotkeysIsMutable as their group key, so their enableUi leaves a box in its current state
// while that flag is false.
HotkeysIsMutableHandler::HotkeysIsMutableHandler(UIDirector& director)
    : GroupFlagHandler(director, &Panel::enableHotkeysControls)
{}

HotkeysSetupModeHandler::HotkeysSetupModeHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

// The class overrides only the view step and the write step, so it names no panel widget to show
// or enable.
HotkeysGameModeHandler::HotkeysGameModeHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

void HotkeysGameModeHandler::updateDomain(bool on)
{
    // Both states are passed on, since a view in game mode has to receive false to leave it.
    forEachView(m_director, [on](DisplayView& view) { view.enableHotkeysGameMode(on); });
}

// The key names the setting that updateProperty writes, and the two panel steps show and enable
// the box. The restore argument is left at its default of false, so updatePropertyWithDefaultValue
// returns without writing anything.
HotkeysIsKeyRepeatEnabledHandler::HotkeysIsKeyRepeatEnabledHandler(UIDirector& director)
    : PanelSwitchHandler(director, Keys::HotkeysIsKeyRepeatEnabled, &Panel::setHotkeysKeyRepeat,
                         &Panel::enableHotkeysKeyRepeat, Keys::HotkeysIsMutable)
{}

void HotkeysIsKeyRepeatEnabledHandler::updateDomain(bool on)
{
    forEachView(m_director, [on](DisplayView& view) { view.slotEnableKeyRepeatInASequence(on); });
}

// The show step comes before the enable step. Both are callable with a bool, so the compiler would
// accept them in the wrong order.
HotkeysIsSendFirstKeyInSequenceEnabledHandler::HotkeysIsSendFirstKeyInSequenceEnabledHandler(
    UIDirector& director)
    : PanelSwitchHandler(director, Keys::HotkeysIsSendFirstKeyInSequenceEnabled,
                         &Panel::setHotkeysSendFirstKey, &Panel::enableHotkeysSendFirstKey,
                         Keys::HotkeysIsMutable)
{}

void HotkeysIsSendFirstKeyInSequenceEnabledHandler::updateDomain(bool on)
{
    forEachView(m_director,
                [on](DisplayView& view) { view.slotEnableSendFirstKeyInASequence(on); });
}

// Without the group key as last argument, enableUi would follow the switch's own flag even while
// the Hotkeys group is locked.
HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler::
    HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler(UIDirector& director)
    : PanelSwitchHandler(director, Keys::HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabled,
                         &Panel::setHotkeysSendCtrlAltEndAsCtrlAltDelete,
                         &Panel::enableHotkeysSendCtrlAltEndAsCtrlAltDelete, Keys::HotkeysIsMutable)
{}

void HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler::updateDomain(bool on)
{
    forEachView(m_director, [on](DisplayView& view) { view.slotMapCtrlAltEnd(on); });
}

} // namespace Receiver
