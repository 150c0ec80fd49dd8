// The device channels of a connected session: whether each is wanted, asking the
// session for it, its settings, the director's tables and the handlers that
// depend on it. A channel that fails is logged and skipped.
#include "UIDirector.h"

#include "AudioSession.h"
#include "ClipboardSession.h"
#include "KeybdMouseSession.h"
#include "MicSession.h"
#include "UsbSession.h"
#include "IReceiverSession.h"
#include "Logger.h"
#include "ReceiverSessionException.h"
#include "SettingKeys.h"

#include <SessionIceIntf.h>

namespace Receiver {

namespace {

// A group is wanted when the user may change it, or when it is locked switched on.
bool gate(bool isMutable, bool isEnabled)
{
    // Only an immutable group that is off is refused. A mutable group that is off passes, so its
    // channel is created in the off state and is there if the user switches it on later.
    return isMutable || isEnabled;
}

} // namespace

// Opens and configures the audio channel. An unsupported platform, an unwanted group or a null
// channel ends it silently; exceptions are logged and go no further, so the caller carries on with
// the next channel.
void UIDirector::createAudioSession(IReceiverSession& session)
{
    if (!AudioSession::isSupported())
        return;
    const bool enabled = boolSetting(Keys::AudioIsEnabled, false);
    // With just the fallback values, mutable true and enabled false, the gate passes and the
    // channel starts switched off.
    if (!gate(boolSetting(Keys::AudioIsMutable, true), enabled))
        return;
    try {
        AudioSession* audio = session.createAudioSession();
        if (!audio)
            return;
        audio->setEnable(enabled);
        audio->setStereo(boolSetting(Keys::AudioIsInStereo, false));
        audio->setQuality(intSetting(Keys::AudioQuality, 1));
        // Stored only after the setters have succeeded, so a throw above leaves the table as it
        // was. Assigning by session id replaces the entry of an earlier connect instead of adding
        // a second one. The table does not own the channel.
        m_audioSessions[session.getId()] = audio;
    } catch (const ZyrCore::ReceiverSessionException& e) {
        ZLOG_ERROR("UIDirector::createAudioSession: " << e);
    } catch (...) {
        ZLOG_ERROR("UIDirector::slotCreateAudioSession: unable to create audio session.");
    }
}

// Unlike audio, USB and clipboard, the microphone does not pass through gate: wherever it is
// supported the channel is requested, and the setting decides only whether it starts enabled.
void UIDirector::createMicSession(IReceiverSession& session)
{
    if (!MicSession::isSupported())
        return;
    try {
        MicSession* mic = session.createMicSession();
        if (!mic)
            return;
        mic->setEnable(boolSetting(Keys::MicIsEnabled, false));
        m_micSessions[session.getId()] = mic;
    } catch (const ZyrCore::ReceiverSessionException& e) {
        ZLOG_ERROR("UIDirector::slotCreateMicSession: Unable to create mic session: " << e);
    } catch (...) {
        ZLOG_ERROR("UIDirector::slotCreateMicSession: Unable to create mic session. Uknown exception");
    }
}

// Input has no support check and no setting to consult, so a null channel is logged as an error
// here, where the other channels return quietly. The channel is not kept in a table.
void UIDirector::createKeybdMouseSession(IReceiverSession& session)
{
    try {
        KeybdMouseSession* keybdMouse = session.createKeybdMouseSession();
        if (!keybdMouse) {
            ZLOG_ERROR("UIDirector::createKeybdMouseSession: failed");
            return;
        }
        keybdMouse->enable(true);
    } catch (...) {
        ZLOG_ERROR("UIDirector::slotCreateKeybdMouseSession: Unable to create keybdMouse Session.");
    }
}

void UIDirector::createUsbSession(IReceiverSession& session)
{
    if (!UsbSession::isSupported())
        return;
    if (!gate(boolSetting(Keys::UsbIsMutable, true), boolSetting(Keys::UsbIsEnabled, false)))
        return;
    try {
        // The result is only tested, not kept, so USB has no table and no part in forgetChannels.
        // On null the handlers below are left untouched.
        if (!session.createUsbSession())
            return;
        applyMutable(*m_usbIsMutableHandler, Keys::UsbIsMutable);
        applyMutable(*m_usbIsEnabledHandler, "Usb.IsEnabled.IsMutable");
        applyValue(*m_usbIsEnabledHandler, Keys::UsbIsEnabled);
        applyMutable(*m_usbActiveSessionHandler, "Usb.ActiveSession.IsMutable");
        applyValue(*m_usbActiveSessionHandler, Keys::UsbActiveSession);
    } catch (const ZyrCore::SessionAuthorizeException&) {
        // A refused authorization is an expected answer and is logged at debug level. This clause
        // must stay above the catch-all, since clauses are tried in order.
        ZLOG_DEBUG("UIDirector::slotCreateUsbSession: USB session not authorized!");
    } catch (...) {
        ZLOG_ERROR("UIDirector::slotCreateUsbSession: Unable to create Usb Session.");
    }
}

void UIDirector::createClipboardSession(IReceiverSession& session)
{
    if (!ClipboardSession::isSupported())
        return;
    if (!gate(boolSetting(Keys::ClipboardIsMutable, true), boolSetting(Keys::ClipboardIsEnabled, false)))
        return;
    const int n = session.getId();
    const ZyrUtilities::QProperty* perSession = sessionSetting(Keys::SessionClipboardIsEnabled, n);
    // A setting for the single session can veto the channel but cannot force it. With the group
    // enabled and this setting false, session 2 goes without a clipboard while the others still
    // get theirs. A null pointer means there is no such setting and the group alone decides.
    if (perSession && !perSession->slotGetValueAsBool())
        return;
    try {
        ClipboardSession* clipboard = session.createClipboardSession();
        if (!clipboard)
            return;
        // Entered before the pushes, so the channel is already in the table when the handlers run.
        // If one of those pushes throws, the entry stays.
        m_clipboardSessions[n] = clipboard;
        applyMutable(*m_clipboardIsMutableHandler, Keys::ClipboardIsMutable);
        applyValue(*m_clipboardIsEnabledHandler, Keys::ClipboardIsEnabled);
        applyMutable(*m_clipboardIsEnabledHandler, "Clipboard.IsEnabled.IsMutable");
        applyValue(*m_clipboardFilterStringHandler, Keys::ClipboardFilterString);
        applyMutable(*m_clipboardFilterStringHandler, "Clipboard.FilterString.IsMutable");
    } catch (const ZyrCore::SessionAuthorizeException&) {
        ZLOG_DEBUG("UIDirector::createClipboardSession: Clipboard session not authorized!");
    } catch (const ZyrCore::ReceiverSessionException& e) {
        ZLOG_ERROR("UIDirector::createClipboardSession: Unable to create clipboard " << e);
    } catch (...) {
        ZLOG_ERROR("UIDirector::createClipboardSession: Unable to create Clipboard Session.");
    }
}

// Drops the table entries without deleting the channels. Erasing an id that is not there does
// nothing, so this also suits a session whose channels were never opened.
void UIDirector::forgetChannels(int number)
{
    m_audioSessions.erase(number);
    m_clipboardSessions.erase(number);
    m_micSessions.erase(number);
}

} // namespace Receiver
