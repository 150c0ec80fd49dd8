/*
 * Carries changed global settings to the live sessions and clipboard channels. The quality,
 * experience and option handlers call one session method for every session through forEachSession,
 * while the clipboard handlers walk the director's clipboard sessions. The two USB handlers
 * instead settle on a single session and share usbSessionNumber, so both reach the same session
 * from the same stored number. UsbActiveSessionHandler also remembers the number it last switched
 * on, because moving redirection means switching that one off first.
 */
#include "SessionSettingHandlers.h"

#include "ChannelWrappers.h"
#include "ControlPanelStandIn.h"
#include "Globals.h"
#include "IReceiverSession.h"
#include "SettingKeys.h"
#include "UIDirector.h"

#include <algorithm>
#include <functional>

namespace Receiver {

namespace {

// Runs step on the calling thread and returns after the last session, so a step may capture the
// caller's locals by reference.
void forEachSession(UIDirector& director, const std::function<void(IReceiverSession&)>& step)
{
    for (IReceiverSession* session : director.getSessions())
        step(*session);
}

// Reads the current user property; fallback is returned only when the property doesn't exist.
bool readBool(const char* key, bool fallback)
{
    const ZyrUtilities::QProperty* p =
        ZyrUtilities::Singleton<UserProperties>::Instance()->getProperty(UserProperties::fullName(key));
    return p ? p->slotGetValueAsBool() : fallback;
}

} // namespace

ImageCodecQualityHandler::ImageCodecQualityHandler(UIDirector& director)
    : UIDirectorHandlerInt(director, Keys::ImageCodecQuality)
{
}

void ImageCodecQualityHandler::updateDomain(int value)
{
    forEachSession(m_director, [value](IReceiverSession& s) { s.slotSetCodecQuality(value); });
}

ImageCodecIsBoostEnabledHandler::ImageCodecIsBoostEnabledHandler(UIDirector& director)
    : UIDirectorHandlerBool(director, Keys::ImageCodecIsBoostEnabled)
{
}

void ImageCodecIsBoostEnabledHandler::updateDomain(bool value)
{
    forEachSession(m_director, [value](IReceiverSession& s) { s.slotSetQualityBoost(value); });
}

ExperienceModeHandler::ExperienceModeHandler(UIDirector& director)
    : UIDirectorHandlerString(director, Keys::ExperienceMode)
{
}

void ExperienceModeHandler::updateDomain(QString value)
{
    forEachSession(m_director, [&value](IReceiverSession& s) { s.setExperienceMode(value); });
}

ExperienceMinImageQualityHandler::ExperienceMinImageQualityHandler(UIDirector& director)
    : UIDirectorHandlerInt(director, Keys::ExperienceMinImageQuality)
{
}

void ExperienceMinImageQualityHandler::updateDomain(int value)
{
    forEachSession(m_director, [value](IReceiverSession& s) { s.setMinimumImageQuality(value); });
}

ExperienceMinUpdateRateHandler::ExperienceMinUpdateRateHandler(UIDirector& director)
    : UIDirectorHandlerInt(director, Keys::ExperienceMinUpdateRate)
{
}

void ExperienceMinUpdateRateHandler::updateDomain(int value)
{
    forEachSession(m_director, [value](IReceiverSession& s) { s.setMinimumUpdateRate(value); });
}

SessionOptionHandler::SessionOptionHandler(UIDirector& director, const char* key, Option option)
    : UIDirectorHandlerBool(director, key), m_option(option)
{
}

void SessionOptionHandler::updateDomain(bool value)
{
    // The local copy lets the lambda capture the option by value without capturing this.
    const Option option = m_option;
    forEachSession(m_director, [option, value](IReceiverSession& s) {
        switch (option) {
        case GlobalImageUpdate:
            value ? s.enableGlobalImageUpdate() : s.disableGlobalImageUpdate();
            break;
        case MatchReceiverResolution:
            value ? s.enableMatchReceiverResolution() : s.disableMatchReceiverResolution();
            break;
        case MatchReceiverPhysicalDisplays:
            value ? s.enableMatchReceiverPhysicalDisplays() : s.disableMatchReceiverPhysicalDisplays();
            break;
        }
    });
}

namespace {

// The session number that USB redirection belongs to: a negative number counts
// as 0; outside embedded mode at most one less than the number of sessions.
int usbSessionNumber(UIDirector& director, int value)
{
    // With three sessions, 5 becomes 2 and -4 becomes 0. With none, the inner max turns -1 into 0,
    // so the result is never negative. In embedded mode 5 stays 5.
    int number = std::max(value, 0);
    if (!Globals::isEmbeddedReceiver)
        number = std::min(number, std::max(director.countAllSessions() - 1, 0));
    return number;
}

// Compares session ids, not list positions; a number that no session has changes nothing.
void enableUsb(UIDirector& director, int number, bool on)
{
    for (IReceiverSession* session : director.getSessions())
        if (session->getId() == number)
            session->usbEnable(on);
}

} // namespace

UsbIsEnabledHandler::UsbIsEnabledHandler(UIDirector& director) : UIDirectorHandlerBool(director, Keys::UsbIsEnabled) {}

void UsbIsEnabledHandler::updateDomain(bool value)
{
    // Only the on/off value arrives here, so the session number is read from its own property,
    // with 0 when that is missing.
    const ZyrUtilities::QProperty* active =
        ZyrUtilities::Singleton<UserProperties>::Instance()->getProperty(UserProperties::fullName(Keys::UsbActiveSession));
    const int number = usbSessionNumber(m_director, active ? active->slotGetValueAsInt() : 0);
    enableUsb(m_director, number, value);
}

UsbActiveSessionHandler::UsbActiveSessionHandler(UIDirector& director)
    : UIDirectorHandlerInt(director, Keys::UsbActiveSession)
{
}

void UsbActiveSessionHandler::updateDomain(int value)
{
    const int number = usbSessionNumber(m_director, value);
    // These exits leave m_applied untouched, so a number that arrives while USB is off or
    // unsupported isn't recorded as applied and can still take effect when it is sent again.
    if (!ChannelWrappers::isUsbSupported() || !readBool(Keys::UsbIsEnabled, false) || number == m_applied)
        return;
    // m_applied starts at -1, meaning nothing was switched on here yet. Going from 1 to 0 disables
    // session 1, then enables session 0; the very first value only enables.
    if (m_applied >= 0)
        enableUsb(m_director, m_applied, false);
    enableUsb(m_director, number, true);
    m_applied = number;
}

// The value is ignored because the whole host list is rebuilt; without a panel there is nothing to
// refresh.
void UsbActiveSessionHandler::updateUi(int)
{
    if (ControlPanelStandIn* panel = m_director.controlPanel())
        panel->populateRemoteUSBHosts();
}

ClipboardIsEnabledHandler::ClipboardIsEnabledHandler(UIDirector& director)
    : UIDirectorHandlerBool(director, Keys::ClipboardIsEnabled)
{
}

void ClipboardIsEnabledHandler::updateDomain(bool value)
{
    for (const auto& entry : m_director.clipboardSessions())
        ChannelWrappers::enableClipboard(*entry.second, value);
}

ClipboardFilterStringHandler::ClipboardFilterStringHandler(UIDirector& director)
    : UIDirectorHandlerString(director, Keys::ClipboardFilterString)
{
}

void ClipboardFilterStringHandler::updateDomain(QString value)
{
    // Converted to UTF-8 once, so every channel receives the same bytes.
    const std::string filter = value.toUtf8().toStdString();
    for (const auto& entry : m_director.clipboardSessions())
        ChannelWrappers::setClipboardFilter(*entry.second, filter);
}

} // namespace Receiver
