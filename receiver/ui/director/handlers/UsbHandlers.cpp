// USB redirection: which session the local USB devices are lent to, and whether
// they are lent at all.
#include "UsbActiveSessionHandler.h"
#include "UsbIsEnabledHandler.h"
#include "UsbIsMutableHandler.h"

#include "UsbSession.h"
#include "Globals.h"
#include "HandlerSupport.h"
#include "VrxMainUI.h"
#include "IReceiverSession.h"
#include "Logger.h"
#include "SettingKeys.h"
#include "UIDirector.h"

#include <algorithm>

namespace Receiver {

using namespace HandlerSupport;

namespace {

bool usbSupported()
{
    return UsbSession::isSupported();
}

// usbEnable(on) on every session of that number.
void switchUsb(UIDirector& director, int number, bool on)
{
    // A session is picked by its getId(), not by its position, so a number that no session carries
    // switches nothing.
    forEachSession(director, [number, on](IReceiverSession& session) {
        if (session.getId() == number)
            session.usbEnable(on);
    });
}

} // namespace

UsbIsMutableHandler::UsbIsMutableHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

void UsbIsMutableHandler::enableUi(bool on)
{
    // The setting's value comes last: with USB supported and no session connected, the controls
    // follow it; otherwise they are disabled whatever it says.
    panel(m_director).enableUsbControls(usbSupported() && !m_director.isConnected() && on);
}

UsbIsEnabledHandler::UsbIsEnabledHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

void UsbIsEnabledHandler::updateUi(bool on)
{
    // Where USB is not supported the box shows unticked, even if the stored setting is true.
    panel(m_director).setUsbIsEnabled(usbSupported() && on);
}

void UsbIsEnabledHandler::enableUi(bool on)
{
    VrxMainUI& controls = panel(m_director);
    enableChannelItem(
        usbSupported(), Keys::UsbIsMutable,
        [&controls](bool enabled) { controls.enableUsbIsEnabled(enabled); }, on);
}

void UsbIsEnabledHandler::updateDomain(bool on)
{
    // Example: with Usb.ActiveSession at 3 and two sessions, the enterprise mode gets min(3, 1) =
    // 1, while the embedded mode keeps 3. With no sessions the cap gives -1.
    int target = 0;
    if (Globals::isTraderReceiver || Globals::isEnterpriseReceiver || Globals::isEmbeddedReceiver)
        target = std::max(intSetting(Keys::UsbActiveSession, 0), 0);
    if (!Globals::isEmbeddedReceiver)
        target = std::min(target, m_director.countAllSessions() - 1);
    switchUsb(m_director, target, on);
}

UsbActiveSessionHandler::UsbActiveSessionHandler(UIDirector& director)
    : UIDirectorHandlerInt(director)
{}

int UsbActiveSessionHandler::validatePropertyValue(int number)
{
    // Only the sign is checked here; a number above the last session passes unchanged.
    const int valid = number >= 0 ? number : defaultIntSetting(Keys::UsbActiveSession, 0);
    if (valid == number)
        return valid;
    ZLOG_ERROR("UsbActiveSessionHandler::updateProperty: invalid value specified: " << number);
    ZLOG_ERROR("    using default value of " << valid);
    // The correction follows no notification: the caller goes on with it.
    HandlerSupport::writeSetting(Keys::UsbActiveSession, valid, true);
    return valid;
}

void UsbActiveSessionHandler::enableSession(int number, bool on)
{
    // -1 is the value m_activeUsbSessionId has when nothing is on, so updateDomain can pass that
    // field in without testing it first.
    if (number == -1 || !usbSupported())
        return;
    forEachSession(m_director, [this, number, on](IReceiverSession& session) {
        if (session.getId() != number)
            return;
        session.usbEnable(on);
        // The field changes only once a session with this number was found. Switching off a
        // session other than the recorded one leaves the record alone.
        if (on)
            m_activeUsbSessionId = number;
        else if (m_activeUsbSessionId == number)
            m_activeUsbSessionId = -1;
    });
}

void UsbActiveSessionHandler::disableAllSessions()
{
    // Reaches all sessions, not just the recorded one; the record is cleared even when nothing had
    // to be switched.
    if (m_activeUsbSessionId != -1 && usbSupported())
        forEachSession(m_director, [](IReceiverSession& session) { session.usbEnable(false); });
    m_activeUsbSessionId = -1;
}

void UsbActiveSessionHandler::updateProperty(int number)
{
    // Read before validation, which may overwrite the stored number. With 2 stored, -5 given and a
    // default of 0, current stays 2, so session 2 is still switched off; read afterwards, both
    // would be 0 and the method would return early.
    const int current = intSetting(Keys::UsbActiveSession, 0);
    const int valid = validatePropertyValue(number);
    if (current == valid)
        return;
    // Only the old session is switched off here; switching the new one on is the work of
    // updateDomain.
    enableSession(current, false);
    HandlerSupport::writeSetting(Keys::UsbActiveSession, valid);
}

void UsbActiveSessionHandler::updateDomain(int number)
{
    const int valid = validatePropertyValue(number);
    if (!usbSupported() || !boolSetting(Keys::UsbIsEnabled, true) || m_activeUsbSessionId == valid)
        return;
    // Off before on. Going from 0 to 1, the first call sets the record to -1 and the second to 1;
    // if session 1 does not exist, the record stays -1.
    enableSession(m_activeUsbSessionId, false);
    enableSession(valid, true);
}

void UsbActiveSessionHandler::updateUi(int number)
{
    if (!usbSupported())
        return;
    VrxMainUI& controls = panel(m_director);
    controls.populateRemoteUSBHosts();
    const int sessions = m_director.countAllSessions();
    // With three sessions, number 2 selects entry 2, but 3 falls back to entry 0. With fewer than
    // two there is no choice to make, so the selection is not touched.
    if (sessions >= 2)
        controls.setActiveUsbSession(sessions > number ? number : 0);
}

void UsbActiveSessionHandler::enableUi(bool on)
{
    if (!usbSupported()) {
        panel(m_director).enableActiveUsbSession(false);
        return;
    }
    // When Usb.IsMutable is false the list keeps the state it already has; this method does not
    // disable it.
    if (boolSetting(Keys::UsbIsMutable, true))
        panel(m_director).enableActiveUsbSession(m_director.countAllSessions() < 2 ? false : on);
}

} // namespace Receiver
