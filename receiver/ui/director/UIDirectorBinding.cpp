// The settings bound to their handlers while the director is active, and the
// first push of every value and flag into the handlers (the control panel then
// starts in step with the settings).
#include "UIDirector.h"

#include "Logger.h"
#include "SettingKeys.h"
#include "UserProperties.h"

#include <QTimer>

namespace Receiver {

namespace {

// Appended to the key of a value to get the key of that value's own flag: a value stored as
// "Usb.IsEnabled" has its flag at "Usb.IsEnabled.IsMutable", the same text that createUsbSession
// writes out in full. Group flags such as Keys::AudioIsMutable are complete keys already and must
// not get the suffix.
const char kFlagSuffix[] = ".IsMutable";

} // namespace

// Makes one connection from a setting to a slot and keeps its handle in m_bindings, the list
// doDeactivate walks to undo everything. The slot must come from the SLOT() macro. These
// string-based connections are matched by signature text at run time, so a misspelt slot or
// argument type still compiles and shows up only as a Qt warning and a handler that never hears of
// changes.
void UIDirector::bind(const std::string& key, QObject* receiver, const char* slot)
{
    // With AutoConnection the slot runs at once when the receiver lives in the emitting thread,
    // and is queued to the receiver's thread otherwise. A queued delivery needs the argument type
    // to be known to Qt's meta-type system.
    m_bindings.push_back(connect(setting(key), SIGNAL(signalModified(ZyrUtilities::QProperty)),
                                 receiver, slot, Qt::AutoConnection));
}

// The handler arrives as a plain QObject, so the compiler cannot check that it has
// slotPropertyHandler. A handler class passed here must declare that slot with exactly this
// argument type.
void UIDirector::bindValue(const std::string& key, QObject* handler)
{
    bind(key, handler, SLOT(slotPropertyHandler(ZyrUtilities::QProperty)));
}

// Uses the same change signal as bindValue but delivers to the handler's flag slot, so one handler
// can tell a new value from a new permission. The key given must be the complete flag key, since
// no suffix is added here.
void UIDirector::bindFlag(const std::string& key, QObject* handler)
{
    bind(key, handler, SLOT(slotIsMutablePropertyHandler(ZyrUtilities::QProperty)));
}

// Takes the key of the value and derives the flag's key from it. The two settings are separate
// connections: a change to the flag alone reaches only the flag slot, and a change to the value
// alone only the value slot.
void UIDirector::bindValueAndFlag(const std::string& key, QObject* handler)
{
    bindValue(key, handler);
    bindFlag(key + kFlagSuffix, handler);
}

// Binds first and pushes the current settings last. The handlers must already exist, because
// initControlPanelProperties dereferences them. Calls have to alternate with doDeactivate: Qt
// allows duplicate connections, so a second activation on top of the first would deliver every
// later change twice.
void UIDirector::doActivate()
{
    // These two settings are handled by slots of the director itself rather than by a handler
    // object, so they go through bind directly.
    bind(Keys::RecentWindowPositions, this,
         SLOT(slotSetRecentWindowPositions(ZyrUtilities::QProperty)));
    bind(Keys::ConnectionWarningColor, this,
         SLOT(slotConnectionWarningColorProp(ZyrUtilities::QProperty)));
    bindValue(Keys::MaxImageUpdateRequests, m_maxImageUpdateRequestsHandler.get());
    bindValue(Keys::ParentProcessId, m_parentProcessIdHandler.get());
    // The timer that connectAll starts is kept in the same list as the settings, so its timeout
    // reaches the director only between doActivate and doDeactivate.
    m_bindings.push_back(connect(m_globalCredentialsTimer, &QTimer::timeout, this,
                                 &UIDirector::slotDisableGlobalUsernamePassword));
    bindValueAndFlag(Keys::IsAlwaysPromptCredentialsEnabled,
                     m_isAlwaysPromptCredentialsEnabledHandler.get());
    bindValueAndFlag(Keys::IsGlobalImageUpdateEnabled, m_isGlobalImageUpdateEnabledHandler.get());
    bindValueAndFlag(Keys::IsMatchReceiverResolutionEnabled,
                     m_isMatchReceiverResolutionEnabledHandler.get());
    bindValueAndFlag(Keys::IsMatchReceiverPhysicalDisplaysEnabled,
                     m_isMatchReceiverPhysicalDisplaysEnabledHandler.get());
    bindValueAndFlag(Keys::IsAutoMenubarEnabled, m_isAutoMenubarEnabledHandler.get());
    // A group flag is itself the setting, with no value beside it, so it takes bindFlag with the
    // key as it stands. bindValueAndFlag would connect the key to the value slot and look for a
    // second flag under the key plus the suffix. The other group flags below follow the same
    // pattern.
    bindFlag(Keys::ExperienceIsMutable, m_experienceIsMutableHandler.get());
    bindValueAndFlag(Keys::ExperienceMode, m_experienceModeHandler.get());
    bindValueAndFlag(Keys::ExperienceMinImageQuality, m_experienceMinImageQualityHandler.get());
    bindValueAndFlag(Keys::ExperienceMinUpdateRate, m_experienceMinUpdateRateHandler.get());
    bindValueAndFlag(Keys::BrowserName, m_browserNameHandler.get());
    bindFlag(Keys::AudioIsMutable, m_audioIsMutableHandler.get());
    bindValueAndFlag(Keys::AudioIsEnabled, m_audioIsEnabledHandler.get());
    bindValueAndFlag(Keys::AudioIsInStereo, m_audioIsInStereoHandler.get());
    bindValueAndFlag(Keys::AudioIsFollowsFocusEnabled, m_audioIsFollowsFocusEnabledHandler.get());
    bindValueAndFlag(Keys::AudioQuality, m_audioQualityHandler.get());
    bindFlag(Keys::MicIsMutable, m_micIsMutableHandler.get());
    bindValueAndFlag(Keys::MicIsEnabled, m_micIsEnabledHandler.get());
    bindFlag(Keys::UsbIsMutable, m_usbIsMutableHandler.get());
    bindValueAndFlag(Keys::UsbIsEnabled, m_usbIsEnabledHandler.get());
    bindValueAndFlag(Keys::UsbActiveSession, m_usbActiveSessionHandler.get());
    bindFlag(Keys::NetworkTimeoutIsMutable, m_networkTimeoutIsMutableHandler.get());
    bindValue(Keys::NetworkTimeoutIsGuiEnabled, m_networkDisconnectWarningGuiHandler.get());
    bindValueAndFlag(Keys::NetworkTimeoutError, m_networkTimeoutErrorHandler.get());
    bindValueAndFlag(Keys::NetworkTimeoutWarning, m_networkTimeoutWarningHandler.get());
    bindValueAndFlag(Keys::NetworkTimeoutDialog, m_networkTimeoutDialogHandler.get());
    bindFlag(Keys::HotkeysIsMutable, m_hotkeysIsMutableHandler.get());
    bindValue(Keys::HotkeysIsSetupModeEnabled, m_hotkeysSetupModeHandler.get());
    bindValue(Keys::HotkeysIsGameModeEnabled, m_hotkeysGameModeHandler.get());
    bindValueAndFlag(Keys::HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabled,
                     m_hotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler.get());
    bindValueAndFlag(Keys::HotkeysIsSendFirstKeyInSequenceEnabled,
                     m_hotkeysIsSendFirstKeyInSequenceEnabledHandler.get());
    bindValueAndFlag(Keys::HotkeysIsKeyRepeatEnabled, m_hotkeysIsKeyRepeatEnabledHandler.get());
    bindValueAndFlag(Keys::HotkeysSetupModeSequence, m_hotkeysSetupModeSequenceHandler.get());
    bindFlag(Keys::ClipboardIsMutable, m_clipboardIsMutableHandler.get());
    bindValueAndFlag(Keys::ClipboardIsEnabled, m_clipboardIsEnabledHandler.get());
    bindValueAndFlag(Keys::ClipboardFilterString, m_clipboardFilterStringHandler.get());
    bindFlag(Keys::LogIsMutable, m_logIsMutableHandler.get());
    bindValueAndFlag(Keys::LogIsFileLoggerEnabled, m_logIsFileLoggerEnabledHandler.get());
    bindValueAndFlag(Keys::LogFilename, m_logFilenameHandler.get());
    bindValueAndFlag(Keys::LogMaxFileSize, m_logMaxFileSizeHandler.get());
    bindValueAndFlag(Keys::LogLevel, m_logLevelHandler.get());
    bindFlag(Keys::StatsIsMutable, m_statsIsMutableHandler.get());
    bindValueAndFlag(Keys::StatsIsColorizerEnabled, m_statsIsColorizerEnabledHandler.get());
    bindValue(Keys::IsMenubarEnabled, m_menubarHandler.get());
    bindValueAndFlag(Keys::IsBordersEnabled, m_bordersHandler.get());
    bindValueAndFlag(Keys::IsSnapEnabled, m_snapHandler.get());
    // The codec group flag is only bound here. Its push is made by slotConnected and
    // slotReconnected, not by initControlPanelProperties.
    bindFlag(Keys::ImageCodecIsMutable, m_imageCodecIsMutableHandler.get());
    bindValueAndFlag(Keys::ImageCodecQuality, m_imageCodecQualityHandler.get());
    bindValueAndFlag(Keys::ImageCodecIsBoostEnabled, m_imageCodecIsBoostEnabledHandler.get());
    bindValueAndFlag(Keys::AuthenticatorId, m_authenticatorIdHandler.get());
    // Stays after the bindings, so that a setting changed while the push is running still reaches
    // its handler through the signal.
    initControlPanelProperties();
}

void UIDirector::doDeactivate()
{
    // Disconnecting by handle cuts just the connections made in doActivate; others between the
    // same objects stay. A handle whose sender or receiver is already gone is simply ignored by
    // Qt.
    for (const QMetaObject::Connection& binding : m_bindings)
        QObject::disconnect(binding);
    // Without this the next activation would append to a list of dead handles, which would grow
    // with each cycle.
    m_bindings.clear();
}

// Reads the settings as they stand and hands them to the handlers directly. Signals do not replay
// what happened before the connection was made, so a setting loaded before activation would
// otherwise stay unknown to its handler until its next change.
void UIDirector::initControlPanelProperties()
{
    applyValueAndFlag(*m_isAlwaysPromptCredentialsEnabledHandler,
                      Keys::IsAlwaysPromptCredentialsEnabled);
    applyValueAndFlag(*m_isGlobalImageUpdateEnabledHandler, Keys::IsGlobalImageUpdateEnabled);
    applyValueAndFlag(*m_isMatchReceiverResolutionEnabledHandler,
                      Keys::IsMatchReceiverResolutionEnabled);
    // The layout box's flag goes first: the value then decides with it.
    applyMutable(*m_isMatchReceiverPhysicalDisplaysEnabledHandler,
                 std::string(Keys::IsMatchReceiverPhysicalDisplaysEnabled) + kFlagSuffix);
    // Folding this and the call above into applyValueAndFlag would leave their order to that
    // helper instead of fixing it here.
    applyValue(*m_isMatchReceiverPhysicalDisplaysEnabledHandler,
               Keys::IsMatchReceiverPhysicalDisplaysEnabled);
    applyValueAndFlag(*m_isAutoMenubarEnabledHandler, Keys::IsAutoMenubarEnabled);
    applyMutable(*m_experienceIsMutableHandler, Keys::ExperienceIsMutable);
    applyValueAndFlag(*m_browserNameHandler, Keys::BrowserName);
    applyValueAndFlag(*m_imageCodecQualityHandler, Keys::ImageCodecQuality);
    applyValueAndFlag(*m_imageCodecIsBoostEnabledHandler, Keys::ImageCodecIsBoostEnabled);
    // The two minimums go before the mode, the same order in which slotConnected pushes them
    // again.
    applyValueAndFlag(*m_experienceMinImageQualityHandler, Keys::ExperienceMinImageQuality);
    applyValueAndFlag(*m_experienceMinUpdateRateHandler, Keys::ExperienceMinUpdateRate);
    applyValueAndFlag(*m_experienceModeHandler, Keys::ExperienceMode);
    applyMutable(*m_audioIsMutableHandler, Keys::AudioIsMutable);
    applyValueAndFlag(*m_audioIsEnabledHandler, Keys::AudioIsEnabled);
    applyValueAndFlag(*m_audioIsInStereoHandler, Keys::AudioIsInStereo);
    applyValueAndFlag(*m_audioIsFollowsFocusEnabledHandler, Keys::AudioIsFollowsFocusEnabled);
    applyValueAndFlag(*m_audioQualityHandler, Keys::AudioQuality);
    applyMutable(*m_micIsMutableHandler, Keys::MicIsMutable);
    applyValueAndFlag(*m_micIsEnabledHandler, Keys::MicIsEnabled);
    applyMutable(*m_usbIsMutableHandler, Keys::UsbIsMutable);
    applyValueAndFlag(*m_usbIsEnabledHandler, Keys::UsbIsEnabled);
    applyValueAndFlag(*m_usbActiveSessionHandler, Keys::UsbActiveSession);
    applyMutable(*m_networkTimeoutIsMutableHandler, Keys::NetworkTimeoutIsMutable);
    applyMutable(*m_networkDisconnectWarningGuiHandler, Keys::NetworkTimeoutIsGuiEnabled);
    applyValueAndFlag(*m_networkTimeoutErrorHandler, Keys::NetworkTimeoutError);
    applyValueAndFlag(*m_networkTimeoutWarningHandler, Keys::NetworkTimeoutWarning);
    applyValueAndFlag(*m_networkTimeoutDialogHandler, Keys::NetworkTimeoutDialog);
    // Each of these four helpers pushes its group flag first and then the members of the group.
    initHotkeysTabProperties();
    initClipboardTabProperties();
    initLoggingTabProperties();
    initStatsTabProperties();
    // This and the next setting have no flag, matching their bindValue calls in doActivate.
    applyValue(*m_maxImageUpdateRequestsHandler, Keys::MaxImageUpdateRequests);
    applyValue(*m_parentProcessIdHandler, Keys::ParentProcessId);
    applyValueAndFlag(*m_authenticatorIdHandler, Keys::AuthenticatorId);
}

void UIDirector::initHotkeysTabProperties()
{
    applyMutable(*m_hotkeysIsMutableHandler, Keys::HotkeysIsMutable);
    applyValueAndFlag(*m_hotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler,
                      Keys::HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabled);
    applyValueAndFlag(*m_hotkeysIsSendFirstKeyInSequenceEnabledHandler,
                      Keys::HotkeysIsSendFirstKeyInSequenceEnabled);
    applyValueAndFlag(*m_hotkeysIsKeyRepeatEnabledHandler, Keys::HotkeysIsKeyRepeatEnabled);
    applyValueAndFlag(*m_hotkeysSetupModeSequenceHandler, Keys::HotkeysSetupModeSequence);
}

// createClipboardSession repeats these pushes once a clipboard channel has opened, so a setting
// added here may be needed there as well.
void UIDirector::initClipboardTabProperties()
{
    applyMutable(*m_clipboardIsMutableHandler, Keys::ClipboardIsMutable);
    applyValueAndFlag(*m_clipboardIsEnabledHandler, Keys::ClipboardIsEnabled);
    applyValueAndFlag(*m_clipboardFilterStringHandler, Keys::ClipboardFilterString);
}

// Connecting a session does not repeat these pushes: after activation the logging handlers follow
// the settings through the bindings alone.
void UIDirector::initLoggingTabProperties()
{
    applyMutable(*m_logIsMutableHandler, Keys::LogIsMutable);
    applyValueAndFlag(*m_logIsFileLoggerEnabledHandler, Keys::LogIsFileLoggerEnabled);
    applyValueAndFlag(*m_logFilenameHandler, Keys::LogFilename);
    applyValueAndFlag(*m_logMaxFileSizeHandler, Keys::LogMaxFileSize);
    applyValueAndFlag(*m_logLevelHandler, Keys::LogLevel);
}

void UIDirector::initStatsTabProperties()
{
    applyMutable(*m_statsIsMutableHandler, Keys::StatsIsMutable);
    applyValueAndFlag(*m_statsIsColorizerEnabledHandler, Keys::StatsIsColorizerEnabled);
}

} // namespace Receiver
