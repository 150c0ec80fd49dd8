#pragma once

#include <string>

namespace Receiver {

class AudioSession;
class ClipboardSession;
class KeybdMouseSession;
class MicSession;

// The UI director's one door to the session's channel wrappers: the support
// checks and the settings it applies to a new channel. GUI thread.
class ChannelWrappers final
{
public:
    static bool isAudioSupported();
    static bool isMicSupported();
    static bool isUsbSupported();
    static bool isClipboardSupported();

    static void configureAudio(AudioSession& audio, bool enabled, bool stereo, int quality);
    static void enableMic(MicSession& mic, bool enabled);
    static void enableKeybdMouse(KeybdMouseSession& keybdMouse, bool enabled);
    static void enableClipboard(ClipboardSession& clipboard, bool enabled);
    static void setClipboardFilter(ClipboardSession& clipboard, const std::string& filter);
};

} // namespace Receiver
