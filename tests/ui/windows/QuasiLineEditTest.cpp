// The Setup Mode sequence editor on an X server of this program's own (it
// switches the display's key auto-repeat and grabs its keyboard): sequences
// performed key by key, with the key codes of the server's map, give their text
// or their complaint; while an entry runs the keyboard is grabbed and repeat is
// off, a complaint leaves the entry open with both held, and its end gives both
// back: a valid end, focus loss, destruction. A complaint is the catalogue's
// message box, which a user closes. And keys typed on the server (XTest through
// xdotool) reach the armed editor.
#include "PrivateX.h"

#include "DialogDriver.h"
#include "Error.h"
#include "Globals.h"
#include "ProgramRun.h"
#include "QuasiLineEdit.h"
#include "XvfbGuard.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QX11Info>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using Receiver::QuasiLineEdit;
using Receiver::Error;

struct Key
{
    unsigned long keysym;
    bool down;
};

constexpr Key down(unsigned long keysym)
{
    return {keysym, true};
}

constexpr Key up(unsigned long keysym)
{
    return {keysym, false};
}

class SequenceEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestSupport::haveXDisplay() || !QX11Info::isPlatformX11())
            GTEST_SKIP() << "no X server of this program's own";
        m_observer.reset(InputTest::openPrivateDisplay());
        ASSERT_TRUE(m_observer);
        ASSERT_TRUE(autoRepeatOn()) << "the server starts with key repeat on";
        m_savedDialogs = Receiver::Globals::isShowGuiDialogs;
        Receiver::Globals::isShowGuiDialogs = true;
        auto* layout = new QVBoxLayout(&m_window);
        m_other = new QLineEdit(&m_window);
        layout->addWidget(m_other);
        m_editor = new QuasiLineEdit(&m_window, "quasiMoveLE");
        layout->addWidget(m_editor);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        QApplication::setActiveWindow(&m_window);
    }
    void TearDown() override
    {
        Receiver::Globals::isShowGuiDialogs = m_savedDialogs;
        if (m_observer) {
            EXPECT_TRUE(autoRepeatOn()) << "every test ends with repeat on";
        }
    }

    // Key events as the X server delivers them, straight to the editor.
    void press(std::initializer_list<Key> keys)
    {
        Display* display = QX11Info::display();
        for (const Key& key : keys) {
            XEvent event = InputTest::keyEvent(display, key.down, XKeysymToKeycode(display, key.keysym));
            EXPECT_TRUE(m_editor->x11Event(&event));
        }
    }
    bool autoRepeatOn()
    {
        XKeyboardState state{};
        XGetKeyboardControl(m_observer.get(), &state);
        return state.global_auto_repeat == AutoRepeatModeOn;
    }
    // Whether some other client holds the server's keyboard.
    bool keyboardTaken()
    {
        const int result = XGrabKeyboard(m_observer.get(), DefaultRootWindow(m_observer.get()), False,
                                         GrabModeAsync, GrabModeAsync, CurrentTime);
        if (result == GrabSuccess)
            XUngrabKeyboard(m_observer.get(), CurrentTime);
        XSync(m_observer.get(), False);
        return result == AlreadyGrabbed;
    }

    // The catalogue messages the user has closed, once the posted ones are shown
    // (a complaint's box is modal: the user closes it in its own event loop).
    std::vector<int> messages()
    {
        QCoreApplication::sendPostedEvents();
        return m_user.messages();
    }

    std::unique_ptr<Display, int (*)(Display*)> m_observer{nullptr, XCloseDisplay};
    bool m_savedDialogs = true;
    TestSupport::DialogDriver m_user;
    QWidget m_window;
    QLineEdit* m_other = nullptr;
    QuasiLineEdit* m_editor = nullptr;
};

struct EntryCase
{
    const char* name;
    std::vector<Key> keys;
    const char* entered; // the signal's text, or "" for none
    int message;         // the complaint, -1 for none
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

class Entry : public SequenceEditor, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(Entry, ends_with_its_text_or_its_complaint)
{
    QSignalSpy entered(m_editor, &QuasiLineEdit::signalQuasiSequenceEntered);
    m_editor->slotCreateQuasiSequence();
    Display* display = QX11Info::display();
    for (const Key& key : GetParam().keys) {
        XEvent event = InputTest::keyEvent(display, key.down, XKeysymToKeycode(display, key.keysym));
        m_editor->x11Event(&event);
    }
    if (*GetParam().entered) {
        ASSERT_EQ(entered.count(), 1);
        EXPECT_EQ(entered[0][0].toString().toStdString(), GetParam().entered);
        EXPECT_EQ(m_editor->text().toStdString(), GetParam().entered);
        EXPECT_FALSE(m_editor->isEnabled()) << "a valid end disarms the editor";
    } else {
        EXPECT_EQ(entered.count(), 0);
    }
    // A complaint leaves the entry open, the keyboard held and repeat off, until
    // the focus goes (as to the message box when it is shown).
    const bool open = GetParam().message >= 0;
    EXPECT_EQ(m_editor->isEnabled(), open);
    EXPECT_EQ(keyboardTaken(), open);
    EXPECT_EQ(autoRepeatOn(), !open);
    EXPECT_EQ(messages(), open ? std::vector<int>{GetParam().message} : std::vector<int>{});
    m_other->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(keyboardTaken());
    EXPECT_TRUE(autoRepeatOn());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Entry,
    ::testing::Values(
        EntryCase{"shift_space", {down(XK_Shift_L), down(XK_space), up(XK_space), up(XK_Shift_L)},
                  "LShift Down, Space Down, Space Up", -1},
        EntryCase{"ctrl_alt", {down(XK_Control_L), down(XK_Alt_L), up(XK_Alt_L), up(XK_Control_L)},
                  "LCtrl Down, LAlt Down, LAlt Up", -1},
        EntryCase{"right_shift", {down(XK_Shift_R), down(XK_space), up(XK_space), up(XK_Shift_R)},
                  "RShift Down, Space Down, Space Up", -1},
        // Both Shift keys count as Shift, yet the first key's release ends it.
        EntryCase{"two_shifts", {down(XK_Shift_L), down(XK_Shift_R), up(XK_Shift_L)}, "LShift Down, RShift Down", -1},
        EntryCase{"one_key", {down(XK_Shift_L), up(XK_Shift_L)}, "", Error::SetupModeSequenceTooShort},
        EntryCase{"seven_keys",
                  {down(XK_Shift_L), down(XK_space), up(XK_space), down(XK_space), up(XK_space), down(XK_space),
                   up(XK_space), up(XK_Shift_L)},
                  "", Error::SetupModeSequenceTooLong},
        EntryCase{"space_first", {down(XK_space)}, "", Error::SetupModeSpaceWithoutModifier},
        EntryCase{"letter", {down(XK_Shift_L), down(XK_a), up(XK_a)}, "", Error::SetupModeSequenceBadKeys}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(SequenceEditor, an_entry_holds_the_keyboard_with_repeat_off_until_it_ends)
{
    EXPECT_FALSE(m_editor->isEnabled()) << "idle until armed";
    m_editor->slotCreateQuasiSequence();
    EXPECT_TRUE(m_editor->isEnabled());
    EXPECT_TRUE(m_editor->hasFocus());
    EXPECT_FALSE(keyboardTaken()) << "armed, no key yet";
    press({down(XK_Control_L)});
    EXPECT_TRUE(keyboardTaken());
    EXPECT_FALSE(autoRepeatOn());
    press({down(XK_space), up(XK_space), up(XK_Control_L)});
    EXPECT_FALSE(keyboardTaken());
    EXPECT_TRUE(autoRepeatOn());
    EXPECT_FALSE(m_editor->hasFocus()) << "a valid end gives up the focus";
    EXPECT_FALSE(m_editor->isEnabled());
}

TEST_F(SequenceEditor, a_complaint_rearms_the_open_entry_for_another_try)
{
    m_editor->slotCreateQuasiSequence();
    press({down(XK_Shift_L)});
    ASSERT_TRUE(keyboardTaken());
    // The complaint's box is posted; until it shows, the entry goes on.
    press({down(XK_a)});
    EXPECT_TRUE(keyboardTaken());
    EXPECT_FALSE(autoRepeatOn());
    EXPECT_TRUE(m_editor->isEnabled()) << "re-armed for another try";
    EXPECT_TRUE(m_editor->hasFocus());
    // Shift still held, the entry goes on where it was.
    QSignalSpy entered(m_editor, &QuasiLineEdit::signalQuasiSequenceEntered);
    press({up(XK_a), down(XK_space), up(XK_space), up(XK_Shift_L)});
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered[0][0].toString(), "LShift Down, Space Down, Space Up");
    EXPECT_FALSE(keyboardTaken());
    EXPECT_TRUE(autoRepeatOn());
    EXPECT_EQ(messages(), std::vector<int>{Error::SetupModeSequenceBadKeys});
}

TEST_F(SequenceEditor, a_modifier_released_before_its_press_hides_no_later_press)
{
    // Ctrl held down before the editor was armed: its release comes without a
    // press, ends the one-key entry with its complaint and re-arms it.
    m_editor->slotCreateQuasiSequence();
    press({up(XK_Control_L)});
    EXPECT_TRUE(m_editor->isEnabled());
    // The next Ctrl counts as held: Space with it is no complaint.
    QSignalSpy entered(m_editor, &QuasiLineEdit::signalQuasiSequenceEntered);
    press({down(XK_Control_L), down(XK_space), up(XK_space), up(XK_Control_L)});
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered[0][0].toString(), "LCtrl Down, Space Down, Space Up");
    EXPECT_FALSE(keyboardTaken());
    EXPECT_TRUE(autoRepeatOn());
    EXPECT_EQ(messages(), std::vector<int>{Error::SetupModeSequenceTooShort});
}

TEST_F(SequenceEditor, leaving_mid_entry_restores_the_text_and_the_keyboard)
{
    m_editor->setQuasiSequenceText("Shift Down, Space Down, Space Up");
    EXPECT_EQ(m_editor->text(), "Shift Down, Space Down, Space Up");
    EXPECT_FALSE(m_editor->isEnabled());
    m_editor->slotCreateQuasiSequence();
    press({down(XK_Alt_L), down(XK_space)});
    EXPECT_EQ(m_editor->text(), "LAlt Down, Space Down");
    m_other->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(m_editor->text(), "Shift Down, Space Down, Space Up");
    EXPECT_FALSE(m_editor->isEnabled());
    EXPECT_FALSE(keyboardTaken());
    EXPECT_TRUE(autoRepeatOn());
}

TEST_F(SequenceEditor, going_away_mid_entry_gives_the_keyboard_and_repeat_back)
{
    m_editor->slotCreateQuasiSequence();
    press({down(XK_Control_L)});
    ASSERT_TRUE(keyboardTaken());
    ASSERT_FALSE(autoRepeatOn());
    delete m_editor;
    m_editor = nullptr;
    EXPECT_FALSE(keyboardTaken());
    EXPECT_TRUE(autoRepeatOn());
}

// Runs xdotool on this program's X server; its exit status, 127 when missing.
int xdotool(const std::vector<std::string>& args)
{
    return TestSupport::runProgram("xdotool", args, {}, {}, 20000).exitStatus;
}

TEST_F(SequenceEditor, keys_typed_on_the_server_reach_the_armed_editor)
{
    if (xdotool({"version"}) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    XSetInputFocus(m_observer.get(), m_window.winId(), RevertToParent, CurrentTime);
    XSync(m_observer.get(), False);
    m_editor->slotCreateQuasiSequence();
    QSignalSpy entered(m_editor, &QuasiLineEdit::signalQuasiSequenceEntered);
    ASSERT_EQ(xdotool({"keydown", "Shift_L", "key", "space", "keyup", "Shift_L"}), 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (entered.count() == 0 && std::chrono::steady_clock::now() < end)
        QTest::qWait(20);
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered[0][0].toString(), "LShift Down, Space Down, Space Up");
}

} // namespace
