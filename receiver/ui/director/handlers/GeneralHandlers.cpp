// The General tab's switches, the session-window switches, the parent process id
// and the authenticator id.
#include "AuthenticatorIdHandler.h"
#include "BordersHandler.h"
#include "IsAlwaysPromptCredentialsEnabledHandler.h"
#include "IsAutoMenubarEnabledHandler.h"
#include "IsGlobalImageUpdateEnabledHandler.h"
#include "IsMatchReceiverPhysicalDisplaysEnabledHandler.h"
#include "IsMatchReceiverResolutionEnabledHandler.h"
#include "MenubarHandler.h"
#include "ParentProcessIdHandler.h"
#include "SnapHandler.h"

#include "DisplayViewWindow.h"
#include "IReceiverSession.h"
#include "SettingKeys.h"
#include "UIDirector.h"

namespace Receiver {

using namespace HandlerSupport;
using Panel = VrxMainUI;

IsAlwaysPromptCredentialsEnabledHandler::IsAlwaysPromptCredentialsEnabledHandler(
    UIDirector& director)
    : PanelSwitchHandler(director, Keys::IsAlwaysPromptCredentialsEnabled,
                         &Panel::alwaysPromptCredentials, &Panel::enableAlwaysPromptCredentials)
{}

IsGlobalImageUpdateEnabledHandler::IsGlobalImageUpdateEnabledHandler(UIDirector& director)
    : PanelSwitchHandler(director, Keys::IsGlobalImageUpdateEnabled, &Panel::setGlobalImageUpdates,
                         &Panel::enableGlobalImageUpdates)
{}

void IsGlobalImageUpdateEnabledHandler::updateDomain(bool on)
{
    // The loop includes sessions that are not connected, and each one gets an explicit enable or
    // disable call.
    forEachSession(m_director, [on](IReceiverSession& s) {
        on ? s.enableGlobalImageUpdate() : s.disableGlobalImageUpdate();
    });
}

IsMatchReceiverResolutionEnabledHandler::IsMatchReceiverResolutionEnabledHandler(
    UIDirector& director)
    : PanelSwitchHandler(director, Keys::IsMatchReceiverResolutionEnabled,
                         &Panel::setMatchReceiverResolution, &Panel::enableMatchReceiverResolution)
{}

// Besides its own box, this drives the enabled state of the physical displays box, which is usable
// only while matching the resolution is on. Turning this switch off disables that box whatever its
// own flag says; turning it on enables the box only if its flag allows it.
void IsMatchReceiverResolutionEnabledHandler::updateUi(bool on)
{
    PanelSwitchHandler::updateUi(on);
    panel().enableMatchPhysicalDisplays(on &&
                                        isMutable(Keys::IsMatchReceiverPhysicalDisplaysEnabled));
}

void IsMatchReceiverResolutionEnabledHandler::updateDomain(bool on)
{
    forEachSession(m_director, [on](IReceiverSession& s) {
        on ? s.enableMatchReceiverResolution() : s.disableMatchReceiverResolution();
    });
}

IsMatchReceiverPhysicalDisplaysEnabledHandler::IsMatchReceiverPhysicalDisplaysEnabledHandler(
    UIDirector& director)
    : PanelSwitchHandler(director, Keys::IsMatchReceiverPhysicalDisplaysEnabled,
                         &Panel::setMatchPhysicalDisplays, &Panel::enableMatchPhysicalDisplays)
{}

// The other half of the rule in IsMatchReceiverResolutionEnabledHandler::updateUi: a change of
// this item's flag cannot enable the box while resolution matching is off. A missing resolution
// setting counts as off. Change both places together, or the box's state will depend on which
// handler ran last.
void IsMatchReceiverPhysicalDisplaysEnabledHandler::enableUi(bool on)
{
    PanelSwitchHandler::enableUi(on && boolSetting(Keys::IsMatchReceiverResolutionEnabled, false));
}

void IsMatchReceiverPhysicalDisplaysEnabledHandler::updateDomain(bool on)
{
    // The resolution setting is not consulted here; it limits the box, while the sessions receive
    // this value as it stands.
    forEachSession(m_director, [on](IReceiverSession& s) {
        on ? s.enableMatchReceiverPhysicalDisplays() : s.disableMatchReceiverPhysicalDisplays();
    });
}

IsAutoMenubarEnabledHandler::IsAutoMenubarEnabledHandler(UIDirector& director)
    : PanelSwitchHandler(director, Keys::IsAutoMenubarEnabled, &Panel::setAutoShowToolbar,
                         &Panel::enableAutoShowToolbar)
{}

// The subclasses below differ only in the key and the two DisplayViewWindow members they pass.
// apply must not be null, because updateUi calls it unchecked; enableButton may be null.
WindowSwitchHandler::WindowSwitchHandler(UIDirector& director, const char* key, Apply apply,
                                         Apply enableButton)
    : UIDirectorHandlerBool(director), m_key(key), m_apply(apply), m_enableButton(enableButton)
{}

void WindowSwitchHandler::updateUi(bool on)
{
    // Only windows in the director's table at this moment are reached; one added later does not
    // get the value from this call.
    forEachWindow(m_director, [this, on](DisplayViewWindow& window) { (window.*m_apply)(on); });
}

void WindowSwitchHandler::enableUi(bool on)
{
    // Null means the switch has no button in the window, as with MenubarHandler. Calling through a
    // null member pointer would be undefined behaviour, so the test must stay ahead of the walk.
    if (!m_enableButton)
        return;
    forEachWindow(m_director,
                  [this, on](DisplayViewWindow& window) { (window.*m_enableButton)(on); });
}

// No button member is passed, so a change of this setting's flag leaves the windows alone.
MenubarHandler::MenubarHandler(UIDirector& director)
    : WindowSwitchHandler(director, Keys::IsMenubarEnabled, &DisplayViewWindow::enableMenubar,
                          nullptr)
{}

// Here the setting's value drives enableBorders, and its flag drives enableBordersButton.
BordersHandler::BordersHandler(UIDirector& director)
    : WindowSwitchHandler(director, Keys::IsBordersEnabled, &DisplayViewWindow::enableBorders,
                          &DisplayViewWindow::enableBordersButton)
{}

SnapHandler::SnapHandler(UIDirector& director)
    : WindowSwitchHandler(director, Keys::IsSnapEnabled, &DisplayViewWindow::enableSnap,
                          &DisplayViewWindow::enableSnapButton)
{}

ParentProcessIdHandler::ParentProcessIdHandler(UIDirector& director)
    : UIDirectorHandlerInt(director)
{}

AuthenticatorIdHandler::AuthenticatorIdHandler(UIDirector& director)
    : UIDirectorHandlerString(director)
{}

void AuthenticatorIdHandler::updateDomain(QString id)
{
    // Unconnected sessions are included. The id is captured by reference, which holds because the
    // walk ends before this method returns.
    forEachSession(m_director, [&id](IReceiverSession& s) { s.setAuthenticatorId(id); });
}

} // namespace Receiver
