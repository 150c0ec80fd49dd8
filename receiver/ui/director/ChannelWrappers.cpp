#include "ChannelWrappers.h"

namespace Receiver {

bool ChannelWrappers::isAudioSupported()
{
    return false;
}

bool ChannelWrappers::isMicSupported()
{
    return false;
}

bool ChannelWrappers::isUsbSupported()
{
    return false;
}

bool ChannelWrappers::isClipboardSupported()
{
    return false;
}

void ChannelWrappers::configureAudio(AudioSession&, bool, bool, int) {}
void ChannelWrappers::enableMic(MicSession&, bool) {}
void ChannelWrappers::enableKeybdMouse(KeybdMouseSession&, bool) {}
void ChannelWrappers::enableClipboard(ClipboardSession&, bool) {}
void ChannelWrappers::setClipboardFilter(ClipboardSession&, const std::string&) {}

} // namespace Receiver
