#pragma once

#include "DeviceSessionIce.h"
#include "X11KeybdMouseReceiverSessionIntf.h"

#include <KeybdMouseSessionIceIntf.h>

#include <cstdint>
#include <list>

namespace ZyrKeybdMouse {

class X11KeybdMouseReceiverSessionIce;
typedef IceUtil::Handle<X11KeybdMouseReceiverSessionIce> X11KeybdMouseReceiverSessionIcePtr;

// The receiver's half of the keyboard and mouse channel of one session: turns the
// X11 key, button, wheel and motion events of the session's display view into
// calls on the sender's KeybdMouseSessionIceIntf, keeps the sender's Caps, Num
// and Scroll Lock in step with the local ones, releases what it believes held,
// synthesises Ctrl-Alt-Del and switches the sender's mouse synchronisation.
// Keys and lock states go one-way; mouse and wheel events one-way when the
// sender says it takes them so (asked once per connect), else two-way.
//
// Input flows while the session is connected, enabled and alive. Every send
// catches Ice failures: the failure is logged, the session is marked not alive
// for good, and the caller returns normally. Only create and connect throw.
//
// Threads: create and connect run on the thread that makes the session's
// channels (the GUI thread in the receiver); everything else on the GUI thread
// (the display view), so the input members have no lock of their own. The
// framework's flags are read and cleared under the session mutex, which the
// sender's enable, disable and disconnect calls take on the dispatch thread.
// X11: the Qt application's display, used on the GUI
// thread for the lock-modifier lookup, detectable auto-repeat, the key codes
// of Ctrl-Alt-Del and the pointer's modifier state. Key events carry their own
// display. Ownership: the device factory and the session's channel wrapper hold
// it; the display outlives it.
class X11KeybdMouseReceiverSessionIce final : public virtual X11KeybdMouseReceiverSessionIntf,
                                              public ZyrCore::DeviceSessionIce
{
public:
    // The session with a plain device-session servant, not yet paired, on the Qt
    // application's X display.
    static X11KeybdMouseReceiverSessionIcePtr create(const Ice::CommunicatorPtr& communicator,
                                                     const Ice::ObjectAdapterPtr& adapter);
    ~X11KeybdMouseReceiverSessionIce() override;

    // The framework's pairing, then the sender's proxies: one-way for keys and
    // lock states; for the mouse one-way or two-way as the sender answers (a
    // sender without the question gets two-way). Exceptions of the pairing and
    // any other failure of the question reach the caller.
    void connect(ZyrCore::SessionIceIntfPrx remoteSession, Ice::ObjectAdapterPtr adapter,
                 std::string endpoints, std::string adapterName, std::string identity) override;
    using ZyrCore::SessionIce::connect;

    // X11KeybdMouseReceiverSessionIntf.
    bool handleXEvent(XEvent* event) override;
    bool getCapsLockState() override { return m_capsLockState; }
    bool getNumLockState() override { return m_numLockState; }
    bool getScrollLockState() override { return m_scrollLockState; }
    void setCapsLockState(bool state) override;
    void setNumLockState(bool state) override;
    void setScrollLockState(bool state) override;

    // Reads the locks from an X modifier mask and sends those that changed (all
    // three the first time). Sends whether or not the channel may send.
    void updateToggleKeyStates(unsigned int modifierMask);
    // The same with the pointer's current modifier mask, asked of the X server.
    void updateToggleKeyStates();
    // A key-up for every key sent down and not up, in key-code order.
    void releaseAllKeys();
    // A button-up, at the last pointer position, for every button held.
    void releaseAllMouseButtons();
    // Releases held keys, then Control, Alt and Delete down, Delete, Control and
    // Alt up, as ordinary key events.
    void sendCtrlAltDel();
    // Switches the sender's mouse synchronisation (two-way); the state obtained.
    bool setMouseSync(bool sync);
    // Tells the sender where the local pointer is (mouse synchronisation).
    void syncMouse(int x, int y);

    // Key translation (KeyTranslation.cpp): pure functions of the key event, its
    // display's keyboard map and the tracked Num Lock state.
    // The keysym the key is sent as: its base keysym with the few layout rules
    // (the event's state is cleared for the lookup and restored).
    static unsigned long getKeySym(XEvent* event, bool numLockState);
    // The special key value of a keysym; 0 (KeyNone) for any other keysym.
    static int translateKeySym(unsigned long keysym);
    static KeyInputEventType getKeyEventType(const XEvent* event);
    // Caps Lock, Num Lock or Scroll Lock: never sent as a key.
    static bool isToggleKey(const IKeyInputEvent& keyEvent, const XEvent* event);
    // With Num Lock on, a keypad navigation key becomes its digit (or decimal).
    static void adjustKeypadKey(unsigned long keysym, IKeyInputEvent& keyEvent);
    // The record sent for a key event (before the Num Lock keypad adjustment),
    // and the keysym it was made from.
    static IKeyInputEvent translateKeyEvent(XEvent* event, bool numLockState,
                                            unsigned long& keysym);

private:
    X11KeybdMouseReceiverSessionIce(const Ice::CommunicatorPtr& communicator,
                                    const Ice::ObjectAdapterPtr& adapter);

    bool maySend();
    void markNotAlive();
    void findLockModifierIndexes();
    void enableDetectableAutoRepeat();
    void handleKeyXEvent(XEvent* event);
    void handleMouseXEvent(XEvent* event);
    void handleWheelXEvent(XEvent* event);
    // Runs call, a call on a sender proxy; an Ice failure (a null proxy included)
    // is logged as the class name, failureText and the exception's name, and
    // marks the session not alive. True when the call went through.
    template <class Call> bool callSender(const char* failureText, const Call& call);
    static void reportFailedTranslation(const IKeyInputEvent& keyEvent, const XEvent* event);

    bool m_forceToggleKeyUpdate = true;
    bool m_capsLockState = false;
    bool m_numLockState = false;
    bool m_scrollLockState = false;
    std::uint32_t m_lastKeyState = 0;
    int m_capsLockIndex = -1;
    int m_numLockIndex = -1;
    int m_scrollLockIndex = -1;
    unsigned char m_keyboardState[256] = {};
    std::list<MouseButton> m_pressedButtons;
    int m_lastMouseX = 0;
    int m_lastMouseY = 0;
    KeybdMouseSessionIceIntfPrx m_keybdProxy;
    KeybdMouseSessionIceIntfPrx m_mouseProxy;
    bool m_isMouseSyncEnabled = false;
};

} // namespace ZyrKeybdMouse
