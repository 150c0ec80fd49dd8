#pragma once

#include "DeviceSessionIntf.h"

typedef union _XEvent XEvent;

namespace ZyrKeybdMouse {

// The keyboard and mouse channel as the receiver's other parts see it: a device
// session that passes X11 input events on to the sender and keeps the sender's
// lock keys. Threads: the GUI thread (the display view).
class X11KeybdMouseReceiverSessionIntf : public virtual ZyrCore::DeviceSessionIntf
{
public:
    ~X11KeybdMouseReceiverSessionIntf() override;

    // Sends a key, button, wheel or motion event; true when the event was taken.
    virtual bool handleXEvent(XEvent* event) = 0;
    // The lock states last seen locally and pushed to the sender.
    virtual bool getCapsLockState() = 0;
    virtual bool getNumLockState() = 0;
    virtual bool getScrollLockState() = 0;
    // Sends that one lock state while the channel may send; the tracked states stay.
    virtual void setCapsLockState(bool state) = 0;
    virtual void setNumLockState(bool state) = 0;
    virtual void setScrollLockState(bool state) = 0;
};

typedef IceUtil::Handle<X11KeybdMouseReceiverSessionIntf> X11KeybdMouseReceiverSessionIntfPtr;

} // namespace ZyrKeybdMouse
