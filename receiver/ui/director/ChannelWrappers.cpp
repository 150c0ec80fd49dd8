/*
 * Gives the user interface one place from which to query and switch the session's channels. Each
 * call is passed to the channel class or to the wrapper object the caller supplies; no state is
 * kept here and no result is checked. The support queries need no session, as they ask the classes
 * themselves.
 */
#include "ChannelWrappers.h"

#include "AudioSession.h"
#include "ClipboardSession.h"
#include "KeybdMouseSession.h"
#include "MicSession.h"
#include "UsbSession.h"

namespace Receiver {

bool ChannelWrappers::isAudioSupported()
{
    return AudioSession::isSupported();
}

bool ChannelWrappers::isMicSupported()
{
    return MicSession::isSupported();
}

bool ChannelWrappers::isUsbSupported()
{
    return UsbSession::isSupported();
}

bool ChannelWrappers::isClipboardSupported()
{
    return ClipboardSession::isSupported();
}

// Applies the switch first, then stereo, then quality. The last two are passed on even when
// enabled is false.
void ChannelWrappers::configureAudio(AudioSession& audio, bool enabled, bool stereo, int quality)
{
    enableAudio(audio, enabled);
    setAudioStereo(audio, stereo);
    setAudioQuality(audio, quality);
}

void ChannelWrappers::enableAudio(AudioSession& audio, bool enabled)
{
    audio.setEnable(enabled);
}

void ChannelWrappers::setAudioStereo(AudioSession& audio, bool stereo)
{
    audio.setStereo(stereo);
}

void ChannelWrappers::setAudioQuality(AudioSession& audio, int quality)
{
    audio.setQuality(quality);
}

void ChannelWrappers::enableMic(MicSession& mic, bool enabled)
{
    mic.setEnable(enabled);
}

void ChannelWrappers::enableKeybdMouse(KeybdMouseSession& keybdMouse, bool enabled)
{
    keybdMouse.enable(enabled);
}

void ChannelWrappers::enableClipboard(ClipboardSession& clipboard, bool enabled)
{
    clipboard.setEnable(enabled);
}

void ChannelWrappers::setClipboardFilter(ClipboardSession& clipboard, const std::string& filter)
{
    clipboard.setFormatFilterString(filter);
}

} // namespace Receiver
