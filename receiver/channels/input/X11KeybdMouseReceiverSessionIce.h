#pragma once

#include "DeviceSessionIce.h"

#include <KeybdMouseSessionIceIntf.h>

namespace ZyrKeybdMouse {

class X11KeybdMouseReceiverSessionIce;
typedef IceUtil::Handle<X11KeybdMouseReceiverSessionIce> X11KeybdMouseReceiverSessionIcePtr;

// The receiver's half of the keyboard and mouse channel: a device session paired
// with the sender's KeybdMouseSessionIceIntf, through which the display view
// sends the local keyboard, mouse and wheel input. After the common pairing it
// keeps the sender's input proxies: two-way for keys and buttons, and one-way for
// mouse moves when the sender says it takes them so.
// Threads: made and paired by the device factory on the session's threads; the
// proxies are read from any thread under the session mutex.
class X11KeybdMouseReceiverSessionIce final : public ZyrCore::DeviceSessionIce
{
public:
    // The session with its servant in the servant slot, not yet paired.
    static X11KeybdMouseReceiverSessionIcePtr create(const Ice::CommunicatorPtr& communicator,
                                                     const Ice::ObjectAdapterPtr& adapter);
    ~X11KeybdMouseReceiverSessionIce() override;

    // The common pairing, then the sender's input proxies (one Ice call asks
    // whether mouse moves may go one-way). Ice failures are logged and thrown.
    void connect(ZyrCore::SessionIceIntfPrx remoteSession, Ice::ObjectAdapterPtr adapter, std::string endpoints,
                 std::string adapterName, std::string identity) override;
    using ZyrCore::SessionIce::connect;

    // The sender's input interface for keys, buttons and wheel (null while not
    // paired), and the one for mouse moves.
    KeybdMouseSessionIceIntfPrx getKeybdMouseProxy() const;
    KeybdMouseSessionIceIntfPrx getMouseMoveProxy() const;

private:
    X11KeybdMouseReceiverSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter);

    KeybdMouseSessionIceIntfPrx m_keybdMousePrx;
    KeybdMouseSessionIceIntfPrx m_mouseMovePrx;
};

} // namespace ZyrKeybdMouse
