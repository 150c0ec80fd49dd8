#pragma once

#include <string>

namespace Receiver {

class AudioSession;
class ClipboardSession;
class KeybdMouseSession;
class MicSession;

// The UI director's one door to the session's channel wrappers: the support
// checks, the settings it applies to a new channel, and the steps the setting
// handlers take on live channels. GUI thread.
class ChannelWrappers final
{
public:
    // Each asks anew at every call (for audio: whether a JACK server answers).
    static bool isAudioSupported();
    static bool isMicSupported();
    static bool isUsbSupported();
    static bool isClipboardSupported();

    static void configureAudio(AudioSession& audio, bool enabled, bool stereo, int quality);
    // The speaker channel's playback on or off, its channel count (stereo or
    // mono) and its rate (0, 1, 2: 11025, 22050, 44100 samples per second).
    static void enableAudio(AudioSession& audio, bool enabled);
    static void setAudioStereo(AudioSession& audio, bool stereo);
    static void setAudioQuality(AudioSession& audio, int quality);
    static void enableMic(MicSession& mic, bool enabled);
    static void enableKeybdMouse(KeybdMouseSession& keybdMouse, bool enabled);
    static void enableClipboard(ClipboardSession& clipboard, bool enabled);
    static void setClipboardFilter(ClipboardSession& clipboard, const std::string& filter);
};

} // namespace Receiver
