#pragma once

#include "IKeybdMouseInput.h"

#include <X11KeybdMouseReceiverSessionIce.h>

namespace Receiver {

class IReceiverSession;

// The session's keyboard-and-mouse device session as the display view's input:
// every call goes to the device session that the session's channel holds at that
// moment, so a view never keeps a channel that a disconnect has taken down.
// Threads: GUI thread (the view's). Ownership: the view owns it; the session
// outlives the view's input calls.
class KeybdMouseChannelInput final : public IKeybdMouseInput
{
public:
    explicit KeybdMouseChannelInput(IReceiverSession& session);

    // This input while the session has a keyboard-and-mouse device session, else
    // null: the view's input source.
    IKeybdMouseInput* available();

    bool handleXEvent(XEvent* event) override;
    void releaseAllKeys() override;
    void releaseAllMouseButtons() override;
    void sendCtrlAltDel() override;
    bool setMouseSync(bool on) override;
    void syncMouse(int x, int y) override;
    void updateToggleKeyStates() override;

private:
    ZyrKeybdMouse::X11KeybdMouseReceiverSessionIcePtr device() const;

    IReceiverSession& m_session;
};

} // namespace Receiver
