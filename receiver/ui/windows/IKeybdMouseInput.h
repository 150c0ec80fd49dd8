#pragma once

#include <functional>

typedef union _XEvent XEvent;

namespace Receiver {

// The session's keyboard-and-mouse channel as the display view uses it: the
// device session's operations that send local input to the sender.
// Threads: GUI thread, except syncMouse and handleXEvent, which the view may
// also call from the pointer-echo path. Ownership: the session's channel owns it;
// the view asks its input source for it before each use and never keeps it.
class IKeybdMouseInput
{
public:
    virtual ~IKeybdMouseInput() = default;

    // Sends a key, button, motion or wheel event; true when the event was of a
    // kind the channel sends and sending is allowed.
    virtual bool handleXEvent(XEvent* event) = 0;
    virtual void releaseAllKeys() = 0;
    virtual void releaseAllMouseButtons() = 0;
    virtual void sendCtrlAltDel() = 0;
    // True only when on was asked and the sender switched synchronisation on.
    virtual bool setMouseSync(bool on) = 0;
    virtual void syncMouse(int x, int y) = 0;
    virtual void updateToggleKeyStates() = 0;
};

// Gives the view the session's channel, or null while the session has none.
using KeybdMouseInputSource = std::function<IKeybdMouseInput*()>;

} // namespace Receiver
