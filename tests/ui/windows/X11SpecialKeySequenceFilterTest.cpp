/*
 * Feeds hand-made X events to the key sequence filter and checks two results: the action returned
 * for each event, such as forwarding, holding or dropping it, and the signals, which a recorder
 * turns into short text. Key codes are looked up in the server's own map, so cases whose key is
 * absent are passed over. A second fixture adds a focused widget to follow the keyboard grab while
 * modifiers are down. Events go straight into the filter, so their order in a test is the whole
 * input it sees.
 */
#include "FilterRecorder.h"
#include "X11SpecialKeySequenceFilter.h"
#include "XvfbGuard.h"

#include <QApplication>
#include <QWidget>
#include <QX11Info>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using F = SpecialKeySequenceFilter;

// Real key events of the test X server's keyboard map, fed to the filter with
// every signal recorded.
class X11FilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        ASSERT_TRUE(QX11Info::isPlatformX11());
        m_display = QX11Info::display();
    }
    // A test may end with a modifier still down. A grab left behind would carry over into the next
    // test, whose setup may require that there is none.
    void TearDown() override
    {
        if (QWidget* grabber = QWidget::keyboardGrabber())
            grabber->releaseKeyboard();
    }

    // The key code giving keysym at level 0, or 0 when the map has none.
    KeyCode keycodeOf(KeySym keysym) const
    {
        // XKeysymToKeycode() also finds symbols that need Shift or another level. The events here
        // carry no modifier state, so such a code would be read as a different key; the second
        // lookup rejects it.
        const KeyCode code = XKeysymToKeycode(m_display, keysym);
        return code && XkbKeycodeToKeysym(m_display, code, 0, 0) == keysym ? code : 0;
    }
    XEvent event(int type, unsigned keycode = 0) const
    {
        // Zeroed, so no modifier state is set. Type and display lie at the same place in the other
        // X event structs, so this also serves for button, motion, focus and expose events.
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = m_display;
        e.xkey.keycode = keycode;
        return e;
    }
    int key(int type, KeySym keysym)
    {
        const KeyCode code = keycodeOf(keysym);
        // A missing key is recorded as a failure but does not stop the test, so callers whose key
        // may be absent ask keycodeOf() first.
        EXPECT_NE(0, code) << "no key code for keysym " << keysym;
        XEvent e = event(type, code);
        return m_filter.filterX11Event(&e);
    }
    int other(int type)
    {
        XEvent e = event(type);
        return m_filter.filterX11Event(&e);
    }
    // Returns what was recorded since the last call, so each check sees only the newest signals.
    std::string take() { return m_recorder.take(); }

    Display* m_display = nullptr;
    X11SpecialKeySequenceFilter m_filter;
    // Built from m_filter, so it must stay declared after it.
    FilterRecorder m_recorder{m_filter};
};

struct KeyCase {
    KeySym keysym;
    int type;
    const char* entry; // the sequence entry the event must match
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << (c.type == KeyPress ? "press" : "release") << " of keysym " << c.keysym;
}

class X11FilterKeys : public X11FilterTest, public ::testing::WithParamInterface<KeyCase> {};

// Each special key event completes "LCtrl Down, <entry>" and nothing else would.
TEST_P(X11FilterKeys, classifies_special_key)
{
    const KeyCase& c = GetParam();
    if (!keycodeOf(c.keysym))
        GTEST_SKIP() << "keysym " << c.keysym << " is not on this keyboard map";
    // The 4 is the number that comes back in the recorded "A4".
    m_filter.addQuasiSequence(QuasiSequence(QString("LCtrl Down, ") + c.entry, ",", 4));
    // Without this call the first key of a sequence is forwarded, as the Shift presses in the
    // tests below show. With it, Ctrl is held too, and the completing key drops what was held. The
    // "LCtrl Down" case sends the same press twice, like a repeating key.
    m_filter.disableProcessingOfFirstKeyInASequence();
    m_filter.enableKeyRepeatAcknowledgement();
    EXPECT_EQ(F::Hold, key(KeyPress, XK_Control_L));
    EXPECT_EQ(F::DropHeld, key(c.type, c.keysym)) << c.entry;
    EXPECT_EQ("A4", take());
}

// Left and right keys have entries of their own, while the keypad End shares the entries of the
// main End key.
INSTANTIATE_TEST_SUITE_P(
    Cases, X11FilterKeys,
    ::testing::Values(KeyCase{XK_Shift_L, KeyPress, "LShift Down"},
                      KeyCase{XK_Shift_L, KeyRelease, "LShift Up"},
                      KeyCase{XK_Shift_R, KeyPress, "RShift Down"},
                      KeyCase{XK_Shift_R, KeyRelease, "RShift Up"},
                      KeyCase{XK_space, KeyPress, "Space Down"},
                      KeyCase{XK_space, KeyRelease, "Space Up"},
                      KeyCase{XK_Control_L, KeyPress, "LCtrl Down"},
                      KeyCase{XK_Control_L, KeyRelease, "LCtrl Up"},
                      KeyCase{XK_Control_R, KeyPress, "RCtrl Down"},
                      KeyCase{XK_Control_R, KeyRelease, "RCtrl Up"},
                      KeyCase{XK_Alt_L, KeyPress, "LAlt Down"},
                      KeyCase{XK_Alt_L, KeyRelease, "LAlt Up"},
                      KeyCase{XK_Alt_R, KeyPress, "RAlt Down"},
                      KeyCase{XK_Alt_R, KeyRelease, "RAlt Up"},
                      KeyCase{XK_End, KeyPress, "End Down"},
                      KeyCase{XK_End, KeyRelease, "End Up"},
                      KeyCase{XK_KP_End, KeyPress, "End Down"},
                      KeyCase{XK_KP_End, KeyRelease, "End Up"}));

TEST_F(X11FilterTest, ordinary_keys_break_a_sequence_outside_setup_mode)
{
    m_filter.addQuasiSequence(QuasiSequence("Shift Down, Space Down, Space Up", ",", 0));
    // With no sequence started, an ordinary key simply passes. The same key after Shift breaks the
    // sequence: the filter flushes and the key itself still goes on.
    EXPECT_EQ(F::Forward, key(KeyPress, XK_g));
    EXPECT_EQ(F::Forward, key(KeyPress, XK_Shift_L));
    EXPECT_EQ(F::FlushAndForward, key(KeyPress, XK_g));
    EXPECT_EQ(F::Forward, key(KeyRelease, XK_g));
    EXPECT_EQ("", take());
}

TEST_F(X11FilterTest, setup_mode_takes_ordinary_key_releases_as_commands)
{
    m_filter.addQuasiSequence(QuasiSequence("Shift Down, Space Down, Space Up", ",", 0));
    m_filter.enableQuasiMode();
    EXPECT_EQ(F::Ignore, key(KeyPress, XK_g));
    EXPECT_EQ("", take());
    // The command comes on release, so one stroke of the key gives one command. 103 is the keysym
    // of g, 0x67.
    EXPECT_EQ(F::Ignore, key(KeyRelease, XK_g));
    EXPECT_EQ("Q103", take());
    EXPECT_EQ(F::Ignore, key(KeyRelease, XK_Escape));
    EXPECT_EQ("Q" + std::to_string(XK_Escape & 0xFFFF), take());
    // The special keys still run the sequence, which ends as usual.
    EXPECT_EQ(F::Forward, key(KeyPress, XK_Shift_L));
    EXPECT_EQ(F::Hold, key(KeyPress, XK_space));
    EXPECT_EQ(F::DropHeld, key(KeyRelease, XK_space));
    // The Shift press was forwarded, so its release is forwarded as well; only Space was held and
    // dropped.
    EXPECT_EQ(F::Forward, key(KeyRelease, XK_Shift_L));
    EXPECT_EQ("A0 D0", take());
}

TEST_F(X11FilterTest, button_press_flushes_a_started_sequence_other_events_are_ignored)
{
    m_filter.addQuasiSequence(QuasiSequence("Shift Down, Space Down, Space Up", ",", 0));
    // Nothing has been started yet, so the click has nothing to flush. The same event further down
    // finds Space held and lets it out.
    EXPECT_EQ(F::Ignore, other(ButtonPress));
    EXPECT_EQ(F::Forward, key(KeyPress, XK_Shift_L));
    EXPECT_EQ(F::Hold, key(KeyPress, XK_space));
    for (const int type : {ButtonRelease, MotionNotify, FocusIn, FocusOut, Expose})
        EXPECT_EQ(F::Ignore, other(type)) << "type " << type;
    EXPECT_TRUE(m_filter.isAnyQuasiComposing());
    EXPECT_EQ(F::FlushHeld, other(ButtonPress));
    EXPECT_FALSE(m_filter.isAnyQuasiComposing());
}

// While modifiers are down the focus widget holds the keyboard grab.
class X11FilterGrab : public X11FilterTest
{
protected:
    void SetUp() override
    {
        X11FilterTest::SetUp();
        // A skip or fatal failure in the base setup only returns from that function, so it has to
        // be asked for here before any widget is made.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_widget = std::make_unique<QWidget>();
        m_widget->resize(40, 30);
        m_widget->setFocusPolicy(Qt::StrongFocus);
        m_widget->show();
        QApplication::setActiveWindow(m_widget.get());
        m_widget->setFocus();
        // The grab goes to the focus widget, so the tests mean something only if this one has
        // focus and nobody holds the keyboard yet.
        ASSERT_EQ(m_widget.get(), QApplication::focusWidget());
        ASSERT_EQ(nullptr, QWidget::keyboardGrabber());
    }

    std::unique_ptr<QWidget> m_widget;
};

TEST_F(X11FilterGrab, keyboard_stays_grabbed_until_the_last_modifier_is_up)
{
    key(KeyPress, XK_Control_L);
    EXPECT_EQ(m_widget.get(), QWidget::keyboardGrabber());
    key(KeyPress, XK_Alt_L);
    // Ctrl started the grab, but Alt is still down, so releasing Ctrl must not end it. No sequence
    // is added in these tests: the grab follows the modifiers alone.
    key(KeyRelease, XK_Control_L);
    EXPECT_EQ(m_widget.get(), QWidget::keyboardGrabber());
    key(KeyRelease, XK_Alt_L);
    EXPECT_EQ(nullptr, QWidget::keyboardGrabber());
}

TEST_F(X11FilterGrab, only_modifier_keys_grab)
{
    for (const KeySym keysym : {XK_Shift_L, XK_Shift_R, XK_Control_R, XK_Alt_R, XK_Meta_L,
                                XK_Meta_R, XK_Super_L, XK_Super_R, XK_Mode_switch,
                                XK_ISO_Level3_Shift}) {
        // key() would report a missing key as a failure.
        if (!keycodeOf(keysym))
            continue; // not on this keyboard map
        key(KeyPress, keysym);
        EXPECT_EQ(m_widget.get(), QWidget::keyboardGrabber()) << "keysym " << keysym;
        key(KeyRelease, keysym);
        EXPECT_EQ(nullptr, QWidget::keyboardGrabber()) << "keysym " << keysym;
    }
    // Caps Lock belongs here: it does not grab, unlike the modifiers that are held down.
    for (const KeySym keysym : {XK_g, XK_space, XK_End, XK_Caps_Lock}) {
        key(KeyPress, keysym);
        EXPECT_EQ(nullptr, QWidget::keyboardGrabber()) << "keysym " << keysym;
        key(KeyRelease, keysym);
    }
}

} // namespace
