/*
 * Runs one Xvfb server for the whole process and edits its keyboard map, so that tests can press
 * keys the default map lacks. Apart from openPrivateDisplay, which makes a connection, the
 * functions taking a Display work through the caller's. Map edits end in XSync, so the server has
 * handled them before the next step. KeymapChange uses its connection again in its destructor, so
 * that connection must outlive it.
 */
#include "PrivateX.h"

#include "XvfbServer.h"

#include <algorithm>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace InputTest {

namespace {

TestSupport::XvfbServer& server()
{
    static TestSupport::XvfbServer instance({"-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    return instance;
}

} // namespace

const std::string& privateDisplayName()
{
    // Static, because the caller gets a reference that must stay valid after the return.
    static const std::string none;
    return server().running() ? server().name() : none;
}

Display* openPrivateDisplay()
{
    const std::string& name = privateDisplayName();
    return name.empty() ? nullptr : XOpenDisplay(name.c_str());
}

KeymapChange::KeymapChange(Display* control, int keycode, const std::vector<unsigned long>& keysyms,
                           bool shiftLevel)
    : m_control(control), m_keycode(keycode)
{
    int perCode = 0;
    KeySym* old = XGetKeyboardMapping(m_control, static_cast<KeyCode>(keycode), 1, &perCode);
    if (old) {
        m_saved.assign(old, old + perCode);
        XFree(old);
    }
    std::vector<KeySym> wanted(keysyms.begin(), keysyms.end());
    // The request needs at least one keysym per key code, so an empty list becomes a single
    // NoSymbol, which clears the key.
    if (wanted.empty())
        wanted.push_back(NoSymbol);
    XChangeKeyboardMapping(m_control, keycode, static_cast<int>(wanted.size()), wanted.data(), 1);
    XSync(m_control, False);
    // Follows the keysym change, because the server picks a type for the key while handling that
    // change and would replace one set earlier.
    if (shiftLevel)
        setKeyType(XkbTwoLevelIndex);
}

// Edits only the client's copy and notes it in changes; XkbChangeMap sends it. On marks group 1's
// type as explicit, off clears the mark for all four groups and keeps the other bits: 0x21 becomes
// 0x20.
void KeymapChange::setExplicitType(XkbDescPtr xkb, XkbMapChangesRec& changes, bool on) const
{
    unsigned char& flags = xkb->server->c_explicit[m_keycode];
    flags = static_cast<unsigned char>(on ? flags | XkbExplicitKeyType1Mask
                                          : flags & ~XkbExplicitKeyTypesMask);
    // Or-ed in, to keep what XkbChangeTypesOfKey has recorded, so that one request carries both
    // type and flag.
    changes.changed |= XkbExplicitComponentsMask;
    changes.first_key_explicit = static_cast<KeyCode>(m_keycode);
    changes.num_key_explicit = 1;
}

void KeymapChange::setKeyType(int type)
{
    XkbDescPtr xkb = XkbGetMap(m_control, XkbAllMapComponentsMask, XkbUseCoreKbd);
    if (!xkb || !xkb->server)
        return;
    int types[XkbNumKbdGroups] = {type};
    XkbMapChangesRec changes{};
    if (XkbChangeTypesOfKey(xkb, m_keycode, 1, XkbGroup1Mask, types, &changes) == Success) {
        setExplicitType(xkb, changes, true);
        XkbChangeMap(m_control, xkb, &changes);
    }
    XkbFreeKeyboard(xkb, 0, True);
    XSync(m_control, False);
    m_typeChanged = true;
}

KeymapChange::~KeymapChange()
{
    // The server derives the type again from the keysyms put back.
    if (m_typeChanged) {
        // The explicit mark goes before the keysyms return, since it would stop the server from
        // deriving the type.
        XkbDescPtr xkb = XkbGetMap(m_control, XkbAllMapComponentsMask, XkbUseCoreKbd);
        if (xkb && xkb->server) {
            XkbMapChangesRec changes{};
            setExplicitType(xkb, changes, false);
            XkbChangeMap(m_control, xkb, &changes);
        }
        if (xkb)
            XkbFreeKeyboard(xkb, 0, True);
    }
    if (m_saved.empty())
        m_saved.push_back(NoSymbol);
    std::vector<KeySym> saved(m_saved.begin(), m_saved.end());
    XChangeKeyboardMapping(m_control, m_keycode, static_cast<int>(saved.size()), saved.data(), 1);
    XSync(m_control, False);
}

int spareKeycode(Display* display, int after)
{
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    // With a lowest code of 8, after = 200 starts at 200 and after = 0 starts at 8.
    for (int keycode = std::max(after, minCode); keycode <= maxCode; ++keycode) {
        int perCode = 0;
        KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(keycode), 1, &perCode);
        bool empty = true;
        for (int i = 0; keysyms && i < perCode; ++i)
            empty = empty && keysyms[i] == NoSymbol;
        if (keysyms)
            XFree(keysyms);
        if (empty)
            return keycode;
    }
    return 0;
}

int mapKeysym(Display* display, unsigned long keysym)
{
    if (const KeyCode existing = XKeysymToKeycode(display, keysym))
        return existing;
    // The search asks the server itself, so a code given out by an earlier call is seen as taken.
    const int keycode = spareKeycode(display);
    if (keycode) {
        KeySym keysyms[] = {keysym};
        XChangeKeyboardMapping(display, keycode, 1, keysyms, 1);
        XSync(display, False);
    }
    return keycode;
}

XEvent keyEvent(Display* display, bool press, unsigned int keycode, unsigned int state)
{
    XEvent event{};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = DefaultRootWindow(display);
    event.xkey.root = event.xkey.window;
    event.xkey.keycode = keycode;
    event.xkey.state = state;
    event.xkey.same_screen = True;
    return event;
}

} // namespace InputTest
