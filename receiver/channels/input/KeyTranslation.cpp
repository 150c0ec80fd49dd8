// How one X11 key event becomes the key record sent to the sender: the keysym
// taken for the key, the special key values, characters and bare keysyms, and
// the keypad under Num Lock.
#include "X11KeybdMouseReceiverSessionIce.h"

#include "Keysym2Ucs.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace ZyrKeybdMouse {

namespace {

// Shift, Lock, Control, Mod1 to Mod5 and the five button bits; the bits above
// them (the keyboard group) stay for the lookup.
constexpr unsigned int kModifierAndButtonBits = 0x1fffu;

// The keyboard group and at most Shift: the key's base keysym, or its shifted one.
KeySym lookUp(XKeyEvent& key, unsigned int state)
{
    key.state = state;
    KeySym keysym = NoSymbol;
    XLookupString(&key, nullptr, 0, &keysym, nullptr);
    return keysym;
}

// A keysym range of the key table: keysym first + n gives value + n.
struct KeyRange
{
    unsigned long first;
    unsigned long last;
    int value;
};

constexpr KeyRange kKeyTable[] = {
    {XK_space, XK_space, KeySpace},
    {XK_KP_Space, XK_KP_Space, KeySpace},
    {XK_BackSpace, XK_BackSpace, KeyBackSpace},
    {XK_Tab, XK_Tab, KeyTab},
    {XK_KP_Tab, XK_KP_Tab, KeyTab},
    {XK_Clear, XK_Clear, KeyClear},
    {XK_KP_Begin, XK_KP_Begin, KeyClear},
    {XK_Return, XK_Return, KeyReturn},
    {XK_Pause, XK_Pause, KeyPause},
    {XK_Scroll_Lock, XK_Scroll_Lock, KeyScrollLock},
    {XK_Escape, XK_Escape, KeyEscape},
    {XK_Multi_key, XK_Multi_key, KeyRightMeta},
    {XK_Home, XK_Home, KeyHome},
    {XK_KP_Home, XK_KP_Home, KeyHome},
    {XK_Left, XK_Down, KeyArrowLeft},
    {XK_KP_Left, XK_KP_Down, KeyArrowLeft},
    {XK_Prior, XK_Prior, KeyPageUp},
    {XK_KP_Prior, XK_KP_Prior, KeyPageUp},
    {XK_Next, XK_Next, KeyPageDown},
    {XK_KP_Next, XK_KP_Next, KeyPageDown},
    {XK_End, XK_End, KeyEnd},
    {XK_KP_End, XK_KP_End, KeyEnd},
    {XK_Print, XK_Print, KeyPrint},
    {XK_Insert, XK_Insert, KeyInsert},
    {XK_KP_Insert, XK_KP_Insert, KeyInsert},
    {XK_Menu, XK_Menu, KeyMenu},
    {XK_Num_Lock, XK_Num_Lock, KeyNumLock},
    {XK_KP_Enter, XK_KP_Enter, KeyPadEnter},
    {XK_KP_F1, XK_KP_F4, KeyF1},
    {XK_KP_Delete, XK_KP_Delete, KeyDelete},
    {XK_Delete, XK_Delete, KeyDelete},
    {XK_KP_Multiply, XK_KP_Multiply, KeyPadMultiply},
    {XK_KP_Add, XK_KP_Add, KeyPadAdd},
    {XK_KP_Separator, XK_KP_Separator, KeyPadSeparator},
    {XK_KP_Subtract, XK_KP_Subtract, KeyPadSubtract},
    {XK_KP_Decimal, XK_KP_Decimal, KeyPadDecimal},
    {XK_KP_Divide, XK_KP_Divide, KeyPadDivide},
    {XK_KP_0, XK_KP_9, KeyPad0},
    {XK_F1, XK_F24, KeyF1},
    {XK_Shift_L, XK_Shift_L, KeyLeftShift},
    {XK_Shift_R, XK_Shift_R, KeyRightShift},
    {XK_Control_L, XK_Control_L, KeyLeftControl},
    {XK_Control_R, XK_Control_R, KeyRightControl},
    {XK_Caps_Lock, XK_Caps_Lock, KeyCapsLock},
    {XK_Meta_L, XK_Meta_L, KeyLeftMeta},
    {XK_Super_L, XK_Super_L, KeyLeftMeta},
    {XK_Meta_R, XK_Meta_R, KeyRightMeta},
    {XK_Super_R, XK_Super_R, KeyRightMeta},
    {XK_Alt_L, XK_Alt_L, KeyLeftAlt},
    {XK_Alt_R, XK_Alt_R, KeyRightAlt},
    {XK_dead_acute, XK_dead_acute, KeyDeadAcute},
    {XK_dead_circumflex, XK_dead_circumflex, KeyDeadCircumflex},
};

// The Num Lock keypad table: a keypad navigation keysym and its digit key.
struct KeypadKey
{
    unsigned long keysym;
    int value;
};

constexpr KeypadKey kNumLockKeypad[] = {
    {XK_KP_Insert, KeyPad0}, {XK_KP_End, KeyPad1},          {XK_KP_Down, KeyPad2},
    {XK_KP_Next, KeyPad3},   {XK_KP_Left, KeyPad4},         {XK_KP_Begin, KeyPad5},
    {XK_KP_Right, KeyPad6},  {XK_KP_Home, KeyPad7},         {XK_KP_Up, KeyPad8},
    {XK_KP_Prior, KeyPad9},  {XK_KP_Delete, KeyPadDecimal},
};

// The key codes an old keyboard map leaves without a keysym: the logo and menu keys.
constexpr unsigned int kLeftLogoKeycode = 115;
constexpr unsigned int kRightLogoKeycode = 116;
constexpr unsigned int kMenuKeycode = 117;
// The keypad decimal key that some maps make a separator under Shift.
constexpr unsigned int kKeypadDecimalKeycode = 91;

// The layout rules: the result for base keysym base, or base itself.
KeySym applyLayoutRules(XKeyEvent& key, KeySym base, unsigned int shiftedState, bool numLockState)
{
    const auto shiftedGives = [&](KeySym wanted) { return lookUp(key, shiftedState) == wanted; };
    switch (base) {
    case XK_backslash:
        return shiftedGives(XK_underscore) ? XK_underscore : base;
    case XK_yen:
        return shiftedGives(XK_bar) ? XK_bar : base;
    case XK_Caps_Lock:
        return shiftedGives(XK_Eisu_toggle) ? XK_Eisu_toggle : base;
    case XK_apostrophe:
        return shiftedGives(XK_grave) ? XK_dead_acute : base;
    case NoSymbol:
        if (key.keycode == kLeftLogoKeycode)
            return XK_Super_L;
        if (key.keycode == kRightLogoKeycode)
            return XK_Super_R;
        if (key.keycode == kMenuKeycode)
            return XK_Menu;
        return base;
    case XK_KP_Delete:
        if (key.keycode == kKeypadDecimalKeycode && numLockState && shiftedGives(XK_comma))
            return XK_KP_Separator;
        return base;
    default:
        return base;
    }
}

} // namespace

unsigned long X11KeybdMouseReceiverSessionIce::getKeySym(XEvent* event, bool numLockState)
{
    XKeyEvent& key = event->xkey;
    const unsigned int saved = key.state;
    const unsigned int cleared = saved & ~kModifierAndButtonBits;
    const KeySym base = lookUp(key, cleared);
    const KeySym result = applyLayoutRules(key, base, cleared | ShiftMask, numLockState);
    key.state = saved;
    return result;
}

int X11KeybdMouseReceiverSessionIce::translateKeySym(unsigned long keysym)
{
    for (const KeyRange& range : kKeyTable)
        if (keysym >= range.first && keysym <= range.last)
            return range.value + static_cast<int>(keysym - range.first);
    return KeyNone;
}

KeyInputEventType X11KeybdMouseReceiverSessionIce::getKeyEventType(const XEvent* event)
{
    return event->type == KeyPress ? KeyPressed : KeyReleased;
}

bool X11KeybdMouseReceiverSessionIce::isToggleKey(const IKeyInputEvent& keyEvent, const XEvent*)
{
    return keyEvent.valueType == SpecialKeyValue &&
           (keyEvent.value == KeyCapsLock || keyEvent.value == KeyNumLock ||
            keyEvent.value == KeyScrollLock);
}

void X11KeybdMouseReceiverSessionIce::adjustKeypadKey(unsigned long keysym,
                                                      IKeyInputEvent& keyEvent)
{
    for (const KeypadKey& key : kNumLockKeypad) {
        if (key.keysym == keysym) {
            keyEvent.value = key.value;
            return;
        }
    }
}

IKeyInputEvent X11KeybdMouseReceiverSessionIce::translateKeyEvent(XEvent* event, bool numLockState,
                                                                  unsigned long& keysym)
{
    keysym = getKeySym(event, numLockState);
    IKeyInputEvent keyEvent;
    keyEvent.type = getKeyEventType(event);
    keyEvent.value = translateKeySym(keysym);
    if (keyEvent.value != KeyNone) {
        keyEvent.valueType = SpecialKeyValue;
    } else {
        const long ucs = keysym2ucs(keysym);
        keyEvent.valueType = ucs >= 0 ? UnicodeValue : KeysymValue;
        keyEvent.value =
            static_cast<int>((ucs >= 0 ? static_cast<unsigned long>(ucs) : keysym) & 0xffffUL);
    }
    keyEvent.keypad = keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
    return keyEvent;
}

} // namespace ZyrKeybdMouse
