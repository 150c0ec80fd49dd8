/*
 * Sorts X key and button events into the codes and verdicts of the base filter. A key event is
 * reduced to its keysym, classified as special, Setup Mode or regular, and then, if it is a
 * modifier, counted for the keyboard grab. The hold count links presses to releases, so both must
 * pass through here for the grab to end.
 */
#include "X11SpecialKeySequenceFilter.h"

#include <QApplication>
#include <QWidget>
#include <QX11Info>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

struct SpecialKey {
    KeySym keysym;
    int down;
    int up;
};

using Q = QuasiSequence;

// Both End keys share one pair of codes, so a sequence cannot tell them apart.
constexpr SpecialKey kSpecialKeys[] = {
    {XK_Shift_L, Q::LeftShiftDown, Q::LeftShiftUp},
    {XK_Shift_R, Q::RightShiftDown, Q::RightShiftUp},
    {XK_space, Q::SpaceDown, Q::SpaceUp},
    {XK_Control_L, Q::LeftCtrlDown, Q::LeftCtrlUp},
    {XK_Control_R, Q::RightCtrlDown, Q::RightCtrlUp},
    {XK_Alt_L, Q::LeftAltDown, Q::LeftAltUp},
    {XK_Alt_R, Q::RightAltDown, Q::RightAltUp},
    {XK_End, Q::EndDown, Q::EndUp},
    {XK_KP_End, Q::EndDown, Q::EndUp},
};

// The keys whose press keeps the keyboard grabbed until every one is up.
bool isModifier(KeySym keysym)
{
    switch (keysym) {
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Control_L:
    case XK_Control_R:
    case XK_Shift_L:
    case XK_Shift_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Super_L:
    case XK_Super_R:
    case XK_Mode_switch:
    case XK_ISO_Level3_Shift:
        return true;
    default:
        return false;
    }
}

KeySym keysymOf(const XKeyEvent& key)
{
    Display* display = QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
    if (!display)
        return NoSymbol;
    // Group 0, level 0 is the unshifted keysym whatever modifiers are held, so the press and
    // release of a key find the same table entry even if Shift changes in between.
    return XkbKeycodeToKeysym(display, static_cast<KeyCode>(key.keycode), 0, 0);
}

} // namespace

X11SpecialKeySequenceFilter::X11SpecialKeySequenceFilter() = default;

X11SpecialKeySequenceFilter::~X11SpecialKeySequenceFilter() = default;

int X11SpecialKeySequenceFilter::filterX11Event(XEvent* event)
{
    if (!event)
        return Ignore;
    switch (event->type) {
    case KeyPress:
    case KeyRelease: {
        const bool press = event->type == KeyPress;
        const KeySym keysym = keysymOf(event->xkey);
        const int verdict = classifyKeyEvent(press, keysym);
        // Separate from the verdict: Super or Meta has no entry in the table and is classified
        // like an ordinary key, yet it still counts for the grab.
        if (isModifier(keysym))
            followModifierGrab(press);
        return verdict;
    }
    case ButtonPress:
        return handleSpecialKey(QuasiSequence::MouseButtonPressed);
    default:
        return Ignore;
    }
}

int X11SpecialKeySequenceFilter::classifyKeyEvent(bool press, unsigned long keysym)
{
    // Looked up before the Setup Mode test, so these keys go to handleSpecialKey in that mode too.
    for (const SpecialKey& k : kSpecialKeys)
        if (k.keysym == keysym)
            return handleSpecialKey(press ? k.down : k.up);
    // In Setup Mode ordinary keys are commands, taken on their release.
    if (m_quasiState == 1) {
        // Only the low 16 bits are passed on: XK_a (0x61) and XK_F1 (0xFFBE) arrive whole, larger
        // keysyms are cut.
        if (!press)
            handleQuasiKey(static_cast<unsigned short>(keysym & 0xFFFFu));
        return Ignore;
    }
    return handleRegularKey();
}

void X11SpecialKeySequenceFilter::followModifierGrab(bool press)
{
    if (press) {
        QWidget* focus = QApplication::focusWidget();
        // An existing grab is left alone and only counted. Ctrl down makes the count 1 and Alt
        // down 2; the two releases bring it to 0, which frees the keyboard.
        if (!QWidget::keyboardGrabber() && focus) {
            focus->grabKeyboard();
            m_modifierHoldCount = 1;
        } else {
            ++m_modifierHoldCount;
        }
        return;
    }
    --m_modifierHoldCount;
    if (m_modifierHoldCount == 0)
        if (QWidget* grabber = QWidget::keyboardGrabber())
            grabber->releaseKeyboard();
}
