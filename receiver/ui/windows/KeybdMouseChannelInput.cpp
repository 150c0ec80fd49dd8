/*
 * Forwards the view's input calls to a device session that device() looks up anew from the
 * receiver session for each call. Without one, the calls that return bool answer false and the
 * others do nothing. available() lets the view ask beforehand whether there is a device session to
 * send to.
 */
#include "KeybdMouseChannelInput.h"

#include "IReceiverSession.h"
#include "KeybdMouseSession.h"

namespace Receiver {

KeybdMouseChannelInput::KeybdMouseChannelInput(IReceiverSession& session) : m_session(session) {}

// A session without a channel yields an empty handle, which the callers test before they use it.
ZyrKeybdMouse::X11KeybdMouseReceiverSessionIcePtr KeybdMouseChannelInput::device() const
{
    const KeybdMouseSession* channel = m_session.getKeybdMouseSession();
    return channel ? channel->getKeybdMouseSession()
                   : ZyrKeybdMouse::X11KeybdMouseReceiverSessionIcePtr();
}

// The answer holds for this moment only; a later call through the returned pointer looks the
// device up again.
IKeybdMouseInput* KeybdMouseChannelInput::available()
{
    return device() ? this : nullptr;
}

bool KeybdMouseChannelInput::handleXEvent(XEvent* event)
{
    const auto channel = device();
    return channel && channel->handleXEvent(event);
}

void KeybdMouseChannelInput::releaseAllKeys()
{
    if (const auto channel = device())
        channel->releaseAllKeys();
}

void KeybdMouseChannelInput::releaseAllMouseButtons()
{
    if (const auto channel = device())
        channel->releaseAllMouseButtons();
}

void KeybdMouseChannelInput::sendCtrlAltDel()
{
    if (const auto channel = device())
        channel->sendCtrlAltDel();
}

bool KeybdMouseChannelInput::setMouseSync(bool on)
{
    const auto channel = device();
    return channel && channel->setMouseSync(on);
}

void KeybdMouseChannelInput::syncMouse(int x, int y)
{
    if (const auto channel = device())
        channel->syncMouse(x, y);
}

void KeybdMouseChannelInput::updateToggleKeyStates()
{
    if (const auto channel = device())
        channel->updateToggleKeyStates();
}

} // namespace Receiver
