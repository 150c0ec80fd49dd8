// Local input reaching the sender end to end: the UI director connects a session
// to the loopback test sender and shows its window; XTest input (xdotool) on
// the program's own X server goes through the display view, its hot-key filter
// and the session's keyboard and mouse channel; the sender records what
// arrives. Typed text, function and keypad keys, modifiers, lock keys toggled in
// the view or elsewhere, buttons and wheel, focus loss, Setup Mode, Ctrl-Alt-Del
// from the toolbar and from Ctrl-Alt-End.

#include "DirectorFixture.h"

#include "DisplayView.h"
#include "DisplayViewMenubar.h"
#include "ViewFixture.h"
#include "DisplayViewWindow.h"
#include "IReceiverSession.h"
#include "KeybdMouseSession.h"
#include "ProgramRun.h"
#include "XvfbGuard.h"

#include <X11KeybdMouseReceiverSessionIce.h>

#include <QToolButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

using DirectorTest::pumpUntil;
using Receiver::DisplayView;
using Receiver::DisplayViewWindow;
using Receiver::IReceiverSession;

// Runs xdotool with args on this program's X server (XTest input, which the GUI
// loop then takes from the server); its exit status, 127 when it is missing.
int xdotool(const std::vector<std::string>& args)
{
    const TestSupport::ProgramResult run = TestSupport::runProgram("xdotool", args, {}, {}, 20000);
    EXPECT_TRUE(run.exitStatus == 0 || args == std::vector<std::string>{"version"}) << run.err;
    return run.exitStatus;
}

class ViewInput : public DirectorTest::DirectorFixture
{
protected:
    void SetUp() override
    {
        if (!TestSupport::haveXDisplay())
            GTEST_SKIP() << "no X display";
        if (xdotool({"version"}) != 0)
            GTEST_SKIP() << "xdotool is not installed";
        // A sender that handles one connection's calls in order, as a real one does.
        TestPeer::SenderOptions options;
        options.properties = {"Ice.ThreadPool.Server.Serialize=1"};
        m_senders.emplace_back(new TestPeer::TestSender(options, TestPeer::SenderScript()));
        m_sender = m_senders.back().get();
        m_sender->start();
        Receiver::UIDirector& director = makeDirector(1, Mode::Plain);
        m_session = director.getSessions()[0];
        director.connectToSender(hostOf(*m_sender));
        ASSERT_TRUE(
            pumpUntil([&] { return m_session->isConnected() && !m_session->isConnecting(); }));
        ASSERT_TRUE(m_session->getKeybdMouseSession());
        m_window = director.getDisplayViewWindow(m_session->getId());
        m_view = m_window->getDisplayView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
        // Room around the window, so that the pointer can leave the view on screen.
        m_window->move(200, 150);
        focus(*m_view);
        // The first lock update sends all three states; the view runs one on
        // focus-in, unless it had the focus before the channel came.
        device()->updateToggleKeyStates();
        EXPECT_EQ((std::vector<std::string>{"setCapsLockState false", "setNumLockState false",
                                            "setScrollLockState false"}),
                  takeInput(3));
    }

    void TearDown() override
    {
        if (Display* display = XOpenDisplay(nullptr)) {
            XkbLockModifiers(display, XkbUseCoreKbd, LockMask | Mod2Mask, 0);
            XCloseDisplay(display);
        }
    }

    // Gives widget's window the X input focus and widget Qt's focus.
    static void focus(QWidget& widget)
    {
        QWidget* top = widget.window();
        top->activateWindow();
        widget.setFocus();
        ASSERT_TRUE(pumpUntil([&] {
            return QApplication::activeWindow() == top && widget.hasFocus();
        })) << "focus stays with "
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : "none");
    }

    // The input calls the sender has recorded and not yet taken, "operation
    // arguments", less the presses the X server's auto-repeat adds while a key
    // stays down (the receiver sends those on, as the user's held key): a press
    // of a key the sender has down already, and every press of m_heldKey after
    // its first, also one that follows a release the receiver made itself.
    std::vector<std::string> inputCalls()
    {
        static const std::string kDown = "handleKeyEvent down ";
        static const std::string kUp = "handleKeyEvent up ";
        std::vector<std::string> calls;
        std::set<std::string> down;
        bool heldKeyPressed = false;
        for (const TestPeer::RecordedCall& call : m_sender->log().calls()) {
            const std::string operation = call.operation.substr(call.operation.find('.') + 1);
            if (call.operation.rfind("KeybdMouse.", 0) != 0 ||
                operation == "isRelativeMouseMoveSupported" ||
                operation == "isOnewayMouseMoveSupported" || operation == "setMouseSync")
                continue;
            std::string text = operation + (call.arguments.empty() ? "" : " " + call.arguments);
            if (text.rfind(kDown, 0) == 0) {
                const std::string key = text.substr(kDown.size());
                const bool repeat =
                    !down.insert(key).second || (key == m_heldKey && heldKeyPressed);
                heldKeyPressed = heldKeyPressed || key == m_heldKey;
                if (repeat)
                    continue;
            } else if (text.rfind(kUp, 0) == 0) {
                down.erase(text.substr(kUp.size()));
            }
            calls.push_back(std::move(text));
        }
        return calls.size() > m_taken ? std::vector<std::string>(
                                            calls.begin() + static_cast<long>(m_taken), calls.end())
                                      : std::vector<std::string>();
    }

    // The calls once at least count have come, after every call the channel has
    // made so far has been handled at the sender; they count as taken.
    std::vector<std::string> takeInput(std::size_t count = 0)
    {
        EXPECT_TRUE(pumpUntil([&] { return inputCalls().size() >= count; }));
        QCoreApplication::processEvents();
        // A two-way question: the sender answers it after every call before it.
        ZyrKeybdMouse::KeybdMouseSessionIceIntfPrx::uncheckedCast(device()->getRemoteTwowayProxy())
            ->isRelativeMouseMoveSupported();
        const std::vector<std::string> calls = inputCalls();
        m_taken += calls.size();
        return calls;
    }

    ZyrKeybdMouse::X11KeybdMouseReceiverSessionIcePtr device() const
    {
        return m_session->getKeybdMouseSession()->getKeybdMouseSession();
    }

    // The view's point (x, y) on the screen, as xdotool arguments.
    std::vector<std::string> at(int x, int y) const
    {
        const QPoint global = m_view->mapToGlobal(QPoint(x, y));
        return {"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())};
    }

    // The sender's record of each key pressed and let go, in turn.
    static std::vector<std::string> keyEvents(std::initializer_list<const char*> keys)
    {
        std::vector<std::string> events;
        for (const char* key : keys) {
            events.push_back(std::string("handleKeyEvent down ") + key);
            events.push_back(std::string("handleKeyEvent up ") + key);
        }
        return events;
    }

    TestPeer::TestSender* m_sender = nullptr;
    IReceiverSession* m_session = nullptr;
    DisplayViewWindow* m_window = nullptr;
    DisplayView* m_view = nullptr;
    std::size_t m_taken = 0;
    // The sender's name of a key the test holds down, pressing it only this once.
    std::string m_heldKey;
};

const std::vector<std::string> kCtrlAltDel{
    "handleKeyEvent down special 3 LeftControl", "handleKeyEvent down special 1 LeftAlt",
    "handleKeyEvent down special 30 Delete",     "handleKeyEvent up special 30 Delete",
    "handleKeyEvent up special 3 LeftControl",   "handleKeyEvent up special 1 LeftAlt"};

TEST_F(ViewInput, typed_text_modifiers_function_and_keypad_keys_arrive_as_the_sender_reads_them)
{
    xdotool({"key", "--delay", "20", "a", "shift+a", "F10", "F20", "F24", "KP_Equal", "KP_Enter"});
    // xdotool lets go of a combination's keys in the order it pressed them.
    std::vector<std::string> expected = keyEvents({"U+0061 'a'"});
    expected.insert(expected.end(),
                    {"handleKeyEvent down special 5 LeftShift", "handleKeyEvent down U+0061 'a'",
                     "handleKeyEvent up special 5 LeftShift", "handleKeyEvent up U+0061 'a'"});
    for (const std::string& event :
         keyEvents({"special 41 F10", "special 51 F20", "special 55 F24", "keysym 0xffbd keypad",
                    "special 74 PadEnter keypad"}))
        expected.push_back(event);
    EXPECT_EQ(expected, takeInput(expected.size()));
}

TEST_F(ViewInput, lock_keys_toggled_in_the_view_or_elsewhere_stay_in_step_at_the_sender)
{
    xdotool({"key", "Caps_Lock", "a"});
    EXPECT_EQ((std::vector<std::string>{"setCapsLockState true", "handleKeyEvent down U+0061 'a'",
                                        "handleKeyEvent up U+0061 'a'"}),
              takeInput(3));

    QWidget elsewhere;
    elsewhere.setObjectName("elsewhere");
    elsewhere.setGeometry(10, 10, 100, 80);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    focus(elsewhere);
    xdotool({"key", "Num_Lock", "Caps_Lock", "b"});
    EXPECT_EQ(std::vector<std::string>{}, takeInput())
        << "keys of another window are not the session's";
    focus(*m_view);
    EXPECT_EQ((std::vector<std::string>{"setCapsLockState false", "setNumLockState true"}),
              takeInput(2));
    // The keypad's 7 key (its base keysym, as a user's key press sends it).
    xdotool({"key", "KP_Home"});
    EXPECT_EQ(keyEvents({"special 71 Pad7 keypad"}), takeInput(2));
}

TEST_F(ViewInput, buttons_wheel_and_moves_arrive_with_moves_held_inside_the_view)
{
    std::vector<std::string> script = at(10, 20);
    for (const char* button : {"1", "2", "3", "4", "5"})
        script.insert(script.end(), {"click", button});
    xdotool(script);
    std::vector<std::string> calls = takeInput(9);
    const auto moves =
        std::stable_partition(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("handleMouseEvent type=2 ", 0) != 0;
        });
    ASSERT_NE(moves, calls.end()) << "the pointer's move reached the sender";
    EXPECT_EQ("handleMouseEvent type=2 x=10 y=20 button=3", calls.back());
    calls.erase(moves, calls.end());
    EXPECT_EQ((std::vector<std::string>{"handleMouseEvent type=0 x=10 y=20 button=0",
                                        "handleMouseEvent type=1 x=10 y=20 button=0",
                                        "handleMouseEvent type=0 x=10 y=20 button=1",
                                        "handleMouseEvent type=1 x=10 y=20 button=1",
                                        "handleMouseEvent type=0 x=10 y=20 button=2",
                                        "handleMouseEvent type=1 x=10 y=20 button=2",
                                        "handleWheelEvent x=10 y=20 delta=120",
                                        "handleWheelEvent x=10 y=20 delta=-120"}),
              calls);

    // Dragged beyond the view's top left corner: the moves stop at its edge.
    script = at(30, 30);
    script.insert(script.end(), {"mousedown", "1"});
    const std::vector<std::string> outside = at(-40, -50);
    script.insert(script.end(), outside.begin(), outside.end());
    script.insert(script.end(), {"mouseup", "1"});
    xdotool(script);
    calls = takeInput(3);
    const auto press =
        std::find(calls.begin(), calls.end(), "handleMouseEvent type=0 x=30 y=30 button=0");
    ASSERT_NE(press, calls.end()) << ::testing::PrintToString(calls);
    ASSERT_EQ(calls.end() - press, 3) << ::testing::PrintToString(calls);
    EXPECT_EQ("handleMouseEvent type=2 x=0 y=0 button=3", press[1]);
    EXPECT_EQ("handleMouseEvent type=1 x=-40 y=-50 button=0", press[2])
        << "a release is not held inside";
}

TEST_F(ViewInput, focus_loss_releases_the_held_key_and_button)
{
    m_heldKey = "U+0061 'a'";
    std::vector<std::string> script = at(12, 14);
    script.insert(script.end(), {"keydown", "a", "mousedown", "3"});
    xdotool(script);
    std::vector<std::string> calls = takeInput(2);
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& call) {
                                   return call.rfind("handleMouseEvent type=2 ", 0) == 0;
                               }),
                calls.end());
    EXPECT_EQ((std::vector<std::string>{"handleKeyEvent down U+0061 'a'",
                                        "handleMouseEvent type=0 x=12 y=14 button=2"}),
              calls);

    QWidget elsewhere;
    elsewhere.setGeometry(10, 10, 100, 80);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    focus(elsewhere);
    EXPECT_EQ((std::vector<std::string>{"handleKeyEvent up U+0061 'a'",
                                        "handleMouseEvent type=1 x=12 y=14 button=2"}),
              takeInput(2));
    xdotool({"keyup", "a", "mouseup", "3"});
}

TEST_F(ViewInput, setup_mode_releases_the_held_key_and_keeps_the_keys_until_it_ends)
{
    m_heldKey = "U+0061 'a'";
    xdotool({"keydown", "a"});
    EXPECT_EQ(std::vector<std::string>{"handleKeyEvent down U+0061 'a'"}, takeInput(1));
    m_director->enableQuasiMode(true);
    EXPECT_EQ(std::vector<std::string>{"handleKeyEvent up U+0061 'a'"}, takeInput(1));
    xdotool({"keyup", "a", "key", "b"});
    EXPECT_EQ(std::vector<std::string>{}, takeInput()) << "keys are Setup Mode commands";
    m_director->enableQuasiMode(false);
    xdotool({"key", "c"});
    EXPECT_EQ(keyEvents({"U+0063 'c'"}), takeInput(2));
}

TEST_F(ViewInput, ctrl_alt_del_comes_from_the_toolbar_button_and_from_ctrl_alt_end)
{
    m_heldKey = "U+0061 'a'";
    xdotool({"keydown", "a"});
    EXPECT_EQ(std::vector<std::string>{"handleKeyEvent down U+0061 'a'"}, takeInput(1));
    ViewTest::toolbarOf(*m_window)->ctrlAltDelPB->click();
    std::vector<std::string> expected{"handleKeyEvent up U+0061 'a'"};
    expected.insert(expected.end(), kCtrlAltDel.begin(), kCtrlAltDel.end());
    EXPECT_EQ(expected, takeInput(expected.size()));
    xdotool({"keyup", "a"});
    EXPECT_EQ(std::vector<std::string>{"handleKeyEvent up U+0061 'a'"}, takeInput(1))
        << "a real release still goes";

    xdotool({"key", "ctrl+alt+End"});
    const std::vector<std::string> calls = takeInput(kCtrlAltDel.size());
    EXPECT_NE(std::search(calls.begin(), calls.end(), kCtrlAltDel.begin(), kCtrlAltDel.end()),
              calls.end())
        << ::testing::PrintToString(calls);
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "handleKeyEvent down special 20 End"),
              calls.end())
        << ::testing::PrintToString(calls);
}

} // namespace
