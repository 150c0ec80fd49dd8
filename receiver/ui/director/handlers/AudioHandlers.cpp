// The audio and microphone controls and channels. Where audio output (or the
// microphone) is not supported, its controls show the off state, disabled.
#include "AudioIsEnabledHandler.h"
#include "AudioIsFollowsFocusEnabledHandler.h"
#include "AudioIsInStereoHandler.h"
#include "AudioIsMutableHandler.h"
#include "AudioQualityHandler.h"
#include "MicIsEnabledHandler.h"
#include "MicIsMutableHandler.h"

#include "AudioSession.h"
#include "MicSession.h"
#include "HandlerSupport.h"
#include "VrxMainUI.h"
#include "IReceiverSession.h"
#include "SettingKeys.h"
#include "UIDirector.h"

namespace Receiver {

using namespace HandlerSupport;
using Panel = VrxMainUI;

namespace {

// Links the audio and microphone settings to the panel and to the open channels. In each item
// handler updateUi shows the value, enableUi decides whether the control may be used, and
// updateDomain passes the value to the channels. Stereo, quality and microphone changes go to
// every channel; the enabled and follows-focus settings work together, each reading the other to
// decide which speakers play. The two mutable handlers supply a group operation and a support test
// to GroupFlagHandler.
bool audioSupported()
{
    return AudioSession::isSupported();
}

// The enable rule of an audio item (the mute, stereo and quality controls).
void enableAudioItem(UIDirector& director, void (Panel::*enable)(bool), bool on)
{
    // The member pointer selects which panel control is switched, so the mute, stereo and quality
    // items share one rule.
    Panel& controls = panel(director);
    enableChannelItem(
        audioSupported(), Keys::AudioIsMutable, [&](bool enabled) { (controls.*enable)(enabled); },
        on);
}

// Switches every speaker channel on or off.
void switchSpeakers(UIDirector& director, bool on)
{
    forEachAudio(director, [on](int, AudioSession& audio) { audio.setEnable(on); });
}

// The speaker channel of session number, or null.
AudioSession* speakerOf(UIDirector& director, int number)
{
    const auto found = director.audioSessions().find(number);
    // A session without an audio channel gives null, which callers must check.
    return found == director.audioSessions().end() ? nullptr : found->second;
}

} // namespace

AudioIsMutableHandler::AudioIsMutableHandler(UIDirector& director)
    : GroupFlagHandler(director, &Panel::enableAudioControls,
                       &AudioSession::isSupported)
{}

MicIsMutableHandler::MicIsMutableHandler(UIDirector& director)
    : GroupFlagHandler(director, &Panel::enableMicControls,
                       &MicSession::isSupported)
{}

AudioIsEnabledHandler::AudioIsEnabledHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

void AudioIsEnabledHandler::updateUi(bool on)
{
    // The setting says enabled but the panel shows muted, hence the inversion: true gives an
    // unmuted button. Without audio support the button shows muted whatever the setting is.
    panel(m_director).muteAudio(audioSupported() ? !on : true);
}

void AudioIsEnabledHandler::enableUi(bool on)
{
    enableAudioItem(m_director, &Panel::enableMuteControl, on);
}

// A lone session is switched even if sound follows the focus, and may not have a channel yet. With
// more sessions, all speakers are switched, or just the focused one when follows-focus is on: with
// sessions 0, 1 and 2 and the focus on 1, channels 0 and 2 are left as they are.
void AudioIsEnabledHandler::updateDomain(bool on)
{
    const auto& speakers = m_director.audioSessions();
    if (m_director.countAllSessions() == 1) {
        if (!speakers.empty())
            speakers.begin()->second->setEnable(on);
    } else if (!boolSetting(Keys::AudioIsFollowsFocusEnabled, false)) {
        switchSpeakers(m_director, on);
    } else if (AudioSession* focused = speakerOf(m_director, focusedSession(m_director))) {
        focused->setEnable(on);
    }
}

AudioIsInStereoHandler::AudioIsInStereoHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

void AudioIsInStereoHandler::updateUi(bool on)
{
    panel(m_director).setStereo(audioSupported() && on);
}

void AudioIsInStereoHandler::enableUi(bool on)
{
    enableAudioItem(m_director, &Panel::enableAudioStereoControl, on);
}

void AudioIsInStereoHandler::updateDomain(bool on)
{
    forEachAudio(m_director,
                 [on](int, AudioSession& audio) { audio.setStereo(on); });
}

AudioQualityHandler::AudioQualityHandler(UIDirector& director)
    : UIDirectorHandlerInt(director)
{}

void AudioQualityHandler::updateUi(int index)
{
    // Without audio support the first list entry is shown instead of the stored index.
    panel(m_director).setAudioQuality(audioSupported() ? index : 0);
}

void AudioQualityHandler::enableUi(bool on)
{
    enableAudioItem(m_director, &Panel::enableAudioQualityControl, on);
}

void AudioQualityHandler::updateDomain(int index)
{
    forEachAudio(m_director, [index](int, AudioSession& audio) {
        audio.setQuality(index);
    });
}

AudioIsFollowsFocusEnabledHandler::AudioIsFollowsFocusEnabledHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

void AudioIsFollowsFocusEnabledHandler::updateUi(bool on)
{
    panel(m_director).setAudioFollowsFocus(audioSupported() && on);
}

// Following the focus makes a difference only between sessions, so at least two are needed.
void AudioIsFollowsFocusEnabledHandler::enableUi(bool on)
{
    // Unlike the other audio items, a locked group disables this box.
    const bool usable = audioSupported() && boolSetting(Keys::AudioIsMutable, true) &&
                        m_director.countAllSessions() >= 2;
    panel(m_director).enableAudioFocusFollowsControl(usable && on);
}

// Turning it off gives every speaker the general enabled state. Turning it on with the focus on
// session 1 of 0, 1 and 2 gives that state to 1 and silences 0 and 2.
void AudioIsFollowsFocusEnabledHandler::updateDomain(bool on)
{
    const bool enabled = boolSetting(Keys::AudioIsEnabled, true);
    if (!on) {
        switchSpeakers(m_director, enabled);
        return;
    }
    const int focused = focusedSession(m_director);
    // With no session in focus the channels keep their current state.
    if (focused < 0)
        return;
    const IReceiverSession* session = findSession(m_director, focused);
    // Null if the focused session is missing, not connected or has no channel; the loop below then
    // switches off every speaker, the focused one included.
    AudioSession* speaker = session && session->isConnected() ? speakerOf(m_director, focused) : nullptr;
    // The focused session's channel first, then every other one off.
    if (speaker)
        speaker->setEnable(enabled);
    forEachAudio(m_director, [&](int number, AudioSession& audio) {
        if (!speaker || number != focused)
            audio.setEnable(false);
    });
}

MicIsEnabledHandler::MicIsEnabledHandler(UIDirector& director)
    : UIDirectorHandlerBool(director)
{}

void MicIsEnabledHandler::updateUi(bool on)
{
    panel(m_director).muteMicrophone(MicSession::isSupported() ? !on : true);
}

void MicIsEnabledHandler::enableUi(bool on)
{
    Panel& controls = panel(m_director);
    enableChannelItem(
        MicSession::isSupported(), Keys::MicIsMutable,
        [&controls](bool enabled) { controls.enableMicControls(enabled); }, on);
}

void MicIsEnabledHandler::updateDomain(bool on)
{
    // Microphones have no focus rule, so all of them get the same state.
    forEachMic(m_director, [on](MicSession& mic) { mic.setEnable(on); });
}

} // namespace Receiver
