/*
 * Passes the receiver's X11 input on to the sender over Ice. handleXEvent routes each event to the
 * key, wheel or mouse handler, which fills a record and sends it through callSender; an Ice
 * failure there marks the session not alive. create makes the session and connect must follow,
 * because connect obtains the proxies used for sending. The key and button handlers also record
 * what is down, so that the release methods can send matching releases later. Lock states are
 * compared with each key event's modifier mask, so after a first full push only changes travel.
 */
#include "X11KeybdMouseReceiverSessionIce.h"

#include "DeviceSessionIceImpl.h"
#include "Logger.h"
#include "QtString.h"

#include <Ice/Ice.h>

#include <QX11Info>

// Xlib last: its macros clash with Qt names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace ZyrKeybdMouse {

namespace {

// The Ice type name of an exception ("Ice::ConnectionLostException").
std::string iceName(const IceUtil::Exception& e)
{
    // ice_id starts with the global scope, as in "::Ice::ConnectionLostException"; only that
    // leading "::" is cut off.
    const std::string id = e.ice_id();
    return id.compare(0, 2, "::") == 0 ? id.substr(2) : id;
}

// The X buttons of the wheel: one notch up, one notch down.
constexpr unsigned int kWheelUpButton = 4;
constexpr unsigned int kWheelDownButton = 5;
constexpr int kWheelNotch = 120;

// X numbers the middle button 2 and the right button 3. An unlisted button, such as 8, becomes
// NoButton and is still sent.
MouseButton mouseButton(unsigned int xButton)
{
    switch (xButton) {
    case 1:
        return LeftButton;
    case 2:
        return MiddleButton;
    case 3:
        return RightButton;
    default:
        return NoButton;
    }
}

} // namespace

X11KeybdMouseReceiverSessionIntf::~X11KeybdMouseReceiverSessionIntf() = default;

X11KeybdMouseReceiverSessionIcePtr
X11KeybdMouseReceiverSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                        const Ice::ObjectAdapterPtr& adapter)
{
    // The handle must exist before the servant, which is built from it. Doing this inside the
    // constructor would let a temporary handle drop the reference count to zero and delete the
    // half-built object.
    X11KeybdMouseReceiverSessionIcePtr session =
        new X11KeybdMouseReceiverSessionIce(communicator, adapter);
    session->setServant(new ZyrCore::DeviceSessionIceImpl(session));
    return session;
}

X11KeybdMouseReceiverSessionIce::X11KeybdMouseReceiverSessionIce(
    const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter)
    : DeviceSessionIce(communicator, adapter)
{
    findLockModifierIndexes();
    enableDetectableAutoRepeat();
}

// Sends nothing: keys and buttons still recorded as down are simply forgotten, so releases have to
// be sent before the last handle goes.
X11KeybdMouseReceiverSessionIce::~X11KeybdMouseReceiverSessionIce()
{
    m_keybdProxy = nullptr;
    m_mouseProxy = nullptr;
    m_pressedButtons.clear();
}

// ---- construction ----

void X11KeybdMouseReceiverSessionIce::findLockModifierIndexes()
{
    // -1 means that the lock key is bound to no modifier; updateToggleKeyStates then leaves that
    // lock's tracked state alone.
    m_capsLockIndex = m_numLockIndex = m_scrollLockIndex = -1;
    Display* display = QX11Info::display();
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    const KeyCode scrollLock = XKeysymToKeycode(display, XK_Scroll_Lock);
    const KeyCode capsLock = XKeysymToKeycode(display, XK_Caps_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int slot = 0; slot < map->max_keypermod; ++slot) {
            // The map is a flat table of eight rows, one per modifier, each max_keypermod wide.
            // With a width of 4, row 4 starts at entry 16, and a Num Lock key code found there
            // gives index 4, which is bit 0x10 of an event's state.
            const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + slot];
            // Zero marks an unused slot. It is also what XKeysymToKeycode returns for a keysym
            // that no key has, so without this test a missing lock key would match the first empty
            // slot.
            if (keycode == 0)
                continue;
            if (keycode == numLock)
                m_numLockIndex = modifier;
            if (keycode == scrollLock)
                m_scrollLockIndex = modifier;
            if (keycode == capsLock)
                m_capsLockIndex = modifier;
        }
    }
    // The map is allocated by Xlib and has to be given back with this call.
    XFreeModifiermap(map);
}

// By default X reports a held key as repeated release and press pairs. With detectable auto-repeat
// only the presses repeat, so a release means the key really went up and m_keyboardState stays
// true to the keyboard. A failure is only logged, and the session works on with the default
// behaviour.
void X11KeybdMouseReceiverSessionIce::enableDetectableAutoRepeat()
{
    Display* display = QX11Info::display();
    int opcode = 0, event = 0, error = 0;
    // In-out arguments: they pass in the Xkb version wanted, 1.0, and come back with the server's.
    int major = 1, minor = 0;
    if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) {
        ZLOG_ERROR("X11KeybdMouseReceiverSessionIce::enableDetectableAutoRepeat: "
                   "XKEYBOARD extension is *not* available on this Xserver");
        return;
    }
    Bool supported = False;
    const Bool on = XkbGetDetectableAutoRepeat(display, &supported);
    if (!supported) {
        ZLOG_ERROR("X11KeybdMouseReceiverSessionIce::enableDetectableAutoRepeat: "
                   "detectableAutoRepeat not supported");
        return;
    }
    if (on)
        return;
    if (!XkbSetDetectableAutoRepeat(display, True, &supported))
        ZLOG_ERROR("X11KeybdMouseReceiverSessionIce::enableDetectableAutoRepeat: "
                   "XkbSetDetectableAutoRepeat failed to enable detectable auto repeat");
}

// ---- pairing ----

void X11KeybdMouseReceiverSessionIce::connect(ZyrCore::SessionIceIntfPrx remoteSession,
                                              Ice::ObjectAdapterPtr adapter, std::string endpoints,
                                              std::string adapterName, std::string identity)
{
    ZyrCore::DeviceSessionIce::connect(remoteSession, adapter, endpoints, adapterName, identity);
    // An unchecked cast makes no remote call, so it cannot find out whether the sender really
    // offers the interface.
    m_keybdProxy = KeybdMouseSessionIceIntfPrx::uncheckedCast(getRemoteOnewayProxy());
    const KeybdMouseSessionIceIntfPrx twoway =
        KeybdMouseSessionIceIntfPrx::uncheckedCast(getRemoteTwowayProxy());
    // The question returns a value, so it needs the two-way proxy. m_mouseProxy is assigned only
    // once the answer, or the lack of the operation, is known; another exception leaves it as it
    // was.
    try {
        if (twoway->isOnewayMouseMoveSupported()) {
            m_mouseProxy = m_keybdProxy;
            ZLOG_DEBUG("X11KeybdMouseReceiverSessionIce::connect: mouse invocations are oneway");
        } else {
            m_mouseProxy = twoway;
            ZLOG_DEBUG("X11KeybdMouseReceiverSessionIce::connect: mouse invocations are twoway, "
                       "the sender does not support oneway mouse invocations");
        }
    } catch (const Ice::OperationNotExistException&) {
        m_mouseProxy = twoway;
        ZLOG_DEBUG("X11KeybdMouseReceiverSessionIce::connect: mouse invocations are twoway, "
                   "isOnewayMouseMoveSupported is unavailable at the sender");
    }
}

bool X11KeybdMouseReceiverSessionIce::maySend()
{
    return isConnected() && isEnabled() && isAlive();
}

// Takes the session mutex, which is recursive, so a caller that already holds it does not
// deadlock.
void X11KeybdMouseReceiverSessionIce::markNotAlive()
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    m_isAlive = false;
}

template <class Call>
bool X11KeybdMouseReceiverSessionIce::callSender(const char* failureText, const Call& call)
{
    // Success of a one-way call means only that the message was handed to the local transport, not
    // that the sender handled it. Exceptions outside the IceUtil::Exception family are not caught
    // here.
    try {
        call();
        return true;
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("X11KeybdMouseReceiverSessionIce::" << failureText
                                                       << ZyrUtilities::utf8(iceName(e)));
        markNotAlive();
        return false;
    }
}

// ---- input ----

bool X11KeybdMouseReceiverSessionIce::handleXEvent(XEvent* event)
{
    // This is the liveness check for the handlers below, which do not repeat it; a new caller of
    // theirs has to check first.
    if (!event || !maySend())
        return false;
    switch (event->type) {
    case KeyPress:
    case KeyRelease:
        handleKeyXEvent(event);
        return true;
    case ButtonPress:
    case ButtonRelease:
        // X has no wheel events: a notch arrives as a press and a release of button 4 or 5.
        if (event->xbutton.button == kWheelUpButton || event->xbutton.button == kWheelDownButton)
            handleWheelXEvent(event);
        else
            handleMouseXEvent(event);
        return true;
    case MotionNotify:
        handleMouseXEvent(event);
        return true;
    default:
        return false;
    }
}

// Order matters here. Lock keys are dropped first, so they never enter m_keyboardState; then the
// lock states are brought up to date and sent ahead of the key, and the keypad adjustment uses the
// Num Lock state just refreshed.
void X11KeybdMouseReceiverSessionIce::handleKeyXEvent(XEvent* event)
{
    unsigned long keysym = 0;
    IKeyInputEvent keyEvent = translateKeyEvent(event, m_numLockState, keysym);
    if (isToggleKey(keyEvent, event))
        return;
    const unsigned int keycode = event->xkey.keycode;
    // Bit 0 of the entry says that the key is down. Auto-repeated presses set it again without
    // harm, so one release is enough.
    if (keycode < sizeof(m_keyboardState)) {
        if (event->type == KeyPress)
            m_keyboardState[keycode] |= 1u;
        else
            m_keyboardState[keycode] &= static_cast<unsigned char>(~1u);
    }
    // Kept for releaseAllKeys and sendCtrlAltDel. Their made-up events carry this mask, so passing
    // through updateToggleKeyStates they do not appear to switch a lock.
    m_lastKeyState = event->xkey.state;
    updateToggleKeyStates(event->xkey.state);
    if (keyEvent.valueType == SpecialKeyValue && keyEvent.keypad && m_numLockState)
        adjustKeypadKey(keysym, keyEvent);
    // The failure is only logged; the record still goes to the sender with KeyNone as its value.
    if (keyEvent.value == KeyNone)
        reportFailedTranslation(keyEvent, event);
    callSender("sendKeyEvent", [&] { m_keybdProxy->handleKeyEvent(keyEvent); });
}

void X11KeybdMouseReceiverSessionIce::reportFailedTranslation(const IKeyInputEvent& keyEvent,
                                                              const XEvent* event)
{
    ZLOG_ERROR(
        "X11KeybdMouseReceiverSessionIce::handleKeyXEvent: key translation appears to have failed\n"
        "\ttranslation data: event type="
        << keyEvent.type << " value type=" << keyEvent.valueType << " key value=" << keyEvent.value
        << " keypad=" << (keyEvent.keypad ? 1 : 0) << "\n\tX event data: type=" << event->type
        << " send_event=" << event->xkey.send_event << " state=" << event->xkey.state
        << " keycode=" << event->xkey.keycode);
    ZLOG_ERROR("This error may indicate an unsupported keyboard layout in use on the receiver");
}

void X11KeybdMouseReceiverSessionIce::handleMouseXEvent(XEvent* event)
{
    IMouseInputEvent mouseEvent;
    if (event->type == MotionNotify) {
        mouseEvent.type = MouseMoved;
        mouseEvent.button = NoButton;
        // The position is remembered because releaseAllMouseButtons has no event of its own to
        // take one from.
        m_lastMouseX = event->xmotion.x;
        m_lastMouseY = event->xmotion.y;
    } else {
        mouseEvent.type = event->type == ButtonPress ? MousePressed : MouseReleased;
        mouseEvent.button = mouseButton(event->xbutton.button);
        m_lastMouseX = event->xbutton.x;
        m_lastMouseY = event->xbutton.y;
    }
    // The record holds 16-bit coordinates, relative to the window that received the event.
    mouseEvent.x = static_cast<Ice::Short>(m_lastMouseX);
    mouseEvent.y = static_cast<Ice::Short>(m_lastMouseY);
    callSender("handleMouseEvent ", [&] { m_mouseProxy->handleMouseEvent(mouseEvent); });
    // The list is updated even when the send failed. remove drops every equal entry, so a button
    // entered twice is cleared by a single release.
    if (mouseEvent.type == MousePressed)
        m_pressedButtons.push_back(mouseEvent.button);
    else if (mouseEvent.type == MouseReleased)
        m_pressedButtons.remove(mouseEvent.button);
}

void X11KeybdMouseReceiverSessionIce::handleWheelXEvent(XEvent* event)
{
    // The release half of a notch is dropped, otherwise each notch would scroll twice.
    // handleXEvent still reports it as taken.
    if (event->type != ButtonPress)
        return;
    m_lastMouseX = event->xbutton.x;
    m_lastMouseY = event->xbutton.y;
    IWheelInputEvent wheelEvent;
    wheelEvent.x = static_cast<Ice::Short>(m_lastMouseX);
    wheelEvent.y = static_cast<Ice::Short>(m_lastMouseY);
    // Button 4 gives +120 and button 5 gives -120.
    wheelEvent.delta = event->xbutton.button == kWheelUpButton ? kWheelNotch : -kWheelNotch;
    callSender("handleWheelEvent ", [&] { m_mouseProxy->handleWheelEvent(wheelEvent); });
}

// ---- lock keys ----

void X11KeybdMouseReceiverSessionIce::updateToggleKeyStates(unsigned int modifierMask)
{
    // Caps Lock, Num Lock, Scroll Lock: sent in this order.
    const int indexes[3] = {m_capsLockIndex, m_numLockIndex, m_scrollLockIndex};
    bool* states[3] = {&m_capsLockState, &m_numLockState, &m_scrollLockState};
    bool changed[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (indexes[i] == -1)
            continue;
        // With Caps Lock at index 1 and Num Lock at index 4, a mask of 0x12 (0x02 + 0x10) means
        // both are on.
        const bool on = (modifierMask & (1u << indexes[i])) != 0;
        changed[i] = on != *states[i];
        *states[i] = on;
    }
    const bool sent = callSender("updateToggleKeyStates ", [&] {
        if (changed[0] || m_forceToggleKeyUpdate)
            m_keybdProxy->setCapsLockState(m_capsLockState);
        if (changed[1] || m_forceToggleKeyUpdate)
            m_keybdProxy->setNumLockState(m_numLockState);
        if (changed[2] || m_forceToggleKeyUpdate)
            m_keybdProxy->setScrollLockState(m_scrollLockState);
    });
    // Cleared only after a successful push, so a first push that failed is tried in full again on
    // the next call.
    if (sent)
        m_forceToggleKeyUpdate = false;
}

// Lets the locks be synchronised without a key event. Only the mask is used; the windows and
// coordinates are there because XQueryPointer insists on filling them.
void X11KeybdMouseReceiverSessionIce::updateToggleKeyStates()
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    Display* display = QX11Info::display();
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    updateToggleKeyStates(mask);
}

// Like the two setters below, this leaves the tracked state as it is. The next
// updateToggleKeyStates compares the local mask with that tracked state, so it does not notice or
// undo the value sent here.
void X11KeybdMouseReceiverSessionIce::setCapsLockState(bool state)
{
    if (maySend())
        callSender("setCapsLockState ", [&] { m_keybdProxy->setCapsLockState(state); });
}

void X11KeybdMouseReceiverSessionIce::setNumLockState(bool state)
{
    if (maySend())
        callSender("setNumLockState ", [&] { m_keybdProxy->setNumLockState(state); });
}

void X11KeybdMouseReceiverSessionIce::setScrollLockState(bool state)
{
    if (maySend())
        callSender("setScrollLockState ", [&] { m_keybdProxy->setScrollLockState(state); });
}

// ---- releases and Ctrl-Alt-Del ----

void X11KeybdMouseReceiverSessionIce::releaseAllKeys()
{
    // Only the fields that the key path reads are filled in. Every member of the XEvent union
    // begins with the type, so setting xkey.type also sets event.type.
    XEvent event{};
    event.xkey.type = KeyRelease;
    event.xkey.display = QX11Info::display();
    event.xkey.state = m_lastKeyState;
    for (unsigned int keycode = 0; keycode < sizeof(m_keyboardState); ++keycode) {
        if (!(m_keyboardState[keycode] & 1u))
            continue;
        // Asked again for each key, because a failed send inside handleKeyXEvent ends the session
        // midway. The remaining keys are then just marked as up.
        if (maySend()) {
            event.xkey.keycode = keycode;
            // handleKeyXEvent clears the key's down bit itself, since this is a KeyRelease.
            handleKeyXEvent(&event);
        } else {
            m_keyboardState[keycode] = 0;
        }
    }
}

void X11KeybdMouseReceiverSessionIce::releaseAllMouseButtons()
{
    while (!m_pressedButtons.empty()) {
        // A copy, not a reference: the list node it came from is destroyed by remove below.
        const MouseButton button = m_pressedButtons.front();
        if (maySend()) {
            const IMouseInputEvent release{MouseReleased, static_cast<Ice::Short>(m_lastMouseX),
                                           static_cast<Ice::Short>(m_lastMouseY), button};
            try {
                m_mouseProxy->handleMouseEvent(release);
            } catch (const IceUtil::Exception& e) {
                ZLOG_ERROR("X11KeybdMouseReceiverSessionIce::releaseAllMouseButtons " << e);
                markNotAlive();
            }
        }
        // Runs whether or not the release was sent. This is what ends the loop, and it empties the
        // list when the session can no longer send.
        m_pressedButtons.remove(button);
    }
}

void X11KeybdMouseReceiverSessionIce::sendCtrlAltDel()
{
    if (!maySend())
        return;
    // Keys held at this moment, such as Shift, would otherwise combine with the sequence at the
    // sender.
    releaseAllKeys();
    struct Step
    {
        int type;
        KeySym keysym;
    };
    // Each press has its release in the table, so m_keyboardState is left with none of these keys
    // down.
    const Step steps[] = {{KeyPress, XK_Control_L},   {KeyPress, XK_Alt_L},
                          {KeyPress, XK_Delete},      {KeyRelease, XK_Delete},
                          {KeyRelease, XK_Control_L}, {KeyRelease, XK_Alt_L}};
    XEvent event{};
    event.xkey.display = QX11Info::display();
    event.xkey.state = m_lastKeyState;
    for (const Step& step : steps) {
        event.xkey.type = step.type;
        // The key path works from key codes, so each keysym is turned back into the code it has on
        // the local keyboard map.
        event.xkey.keycode = XKeysymToKeycode(QX11Info::display(), step.keysym);
        handleKeyXEvent(&event);
    }
}

// ---- mouse synchronisation ----

bool X11KeybdMouseReceiverSessionIce::setMouseSync(bool sync)
{
    // Starts as false so that each failure path below reports false. The result is true only when
    // sync was asked for and the sender accepted it; a successful switch-off also returns false.
    m_isMouseSyncEnabled = false;
    if (!maySend())
        return m_isMouseSyncEnabled;
    try {
        // Two-way, because a one-way call has no reply and could not report
        // OperationNotExistException. That exception means an unsupported feature, not a broken
        // session, so it does not mark the session not alive.
        KeybdMouseSessionIceIntfPrx::uncheckedCast(getRemoteTwowayProxy())->setMouseSync(sync);
        m_isMouseSyncEnabled = sync;
    } catch (const Ice::OperationNotExistException&) {
        ZLOG_DEBUG(
            "X11KeybdMouseReceiverSessionIce::setMouseSync: sender does not support mouse snap");
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("X11KeybdMouseReceiverSessionIce::setMouseSync " << e);
        markNotAlive();
    }
    return m_isMouseSyncEnabled;
}

// Does not touch m_lastMouseX and m_lastMouseY, so later button releases still use the position of
// the last real mouse event.
void X11KeybdMouseReceiverSessionIce::syncMouse(int x, int y)
{
    if (!maySend())
        return;
    try {
        m_mouseProxy->handleMouseEvent(IMouseInputEvent{
            MousePositionSync, static_cast<Ice::Short>(x), static_cast<Ice::Short>(y), NoButton});
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("X11KeybdMouseReceiverSessionIce::syncMouse " << e);
        markNotAlive();
    }
}

} // namespace ZyrKeybdMouse
