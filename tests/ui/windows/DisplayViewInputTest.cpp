// The display view's input road to the keyboard-and-mouse channel: pointer
// clamping and echoes, the hot-key filter's verdicts on real key events,
// Ctrl-Alt-End, focus loss in a sequence, lock keys and disabled input.

#include "ViewFixture.h"

#include "SettingKeys.h"
#include "XvfbGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QSignalSpy>

using namespace ViewTest;

namespace {

// Keysyms of the keys the tests type.
constexpr unsigned long kShiftL = 0xFFE1, kSpace = 0x20, kControlL = 0xFFE3, kAltL = 0xFFE9, kEnd = 0xFF57,
                        kNumLock = 0xFF7F, kA = 0x61;

using Calls = std::vector<std::string>;

class DisplayViewInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        view = makeSessionWithView(factory, session);
        view->setKeybdMouseInputSource([this] { return &channel; });
        view->resize(200, 100);
        view->slotSetQuasiSequence("Shift Down, Space Down, Space Up");
        view->slotEnableKeyRepeatInASequence(false);
        view->slotMapCtrlAltEnd(true);
        view->slotEnableSendFirstKeyInASequence(true);
    }

    void TearDown() override
    {
        delete view;
        session.reset();
    }

    void move(int x, int y)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, y), QPointF(x, y), QPointF(x, y), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    void syncOn()
    {
        settings.setKey(Receiver::Keys::IsMouseSyncEnabled, "1");
        view->connected();
        session->getDisplayModel()->doUpdateFloorOwner(true);
        channel.calls.clear();
    }

    SettingGuard settings;
    TestViewFactory factory;
    std::unique_ptr<ScriptedSession> session;
    Receiver::DisplayView* view = nullptr;
    RecordingInput channel;
};

TEST_F(DisplayViewInput, motion_is_clamped_to_the_widget)
{
    const struct {
        int x, y;
        const char* sent;
    } cases[] = {{-5, 10, "motion 0 10"}, {200, 10, "motion 199 10"}, {50, -1, "motion 50 0"},
                 {50, 100, "motion 50 99"}, {20, 30, "motion 20 30"}};
    for (const auto& c : cases) {
        channel.calls.clear();
        move(c.x, c.y);
        EXPECT_EQ(Calls{c.sent}, channel.calls) << c.x << "," << c.y;
    }
}

TEST_F(DisplayViewInput, pointer_echoes_keep_the_sixteen_newest_and_an_unknown_position_warps)
{
    syncOn();
    for (int i = 0; i < 20; ++i)
        move(i, 1);
    EXPECT_EQ(16, view->pendingPointerEchoCount());
    // The third oldest pending position (6, 1) echoes: it and the two before go.
    session->getDisplayModel()->updateCursorPosition(6, 1);
    EXPECT_EQ(13, view->pendingPointerEchoCount());
    // 13 pending: a position the sender set on its own moves the local pointer
    // and the next motion answers with a synchronisation instead of a motion.
    channel.calls.clear();
    session->getDisplayModel()->updateCursorPosition(150, 60);
    move(151, 61);
    EXPECT_EQ(Calls{"syncMouse 150 60"}, channel.calls);
    move(152, 61);
    EXPECT_EQ((Calls{"syncMouse 150 60", "motion 152 61"}), channel.calls);
}

TEST_F(DisplayViewInput, a_full_echo_list_ignores_an_unknown_position)
{
    syncOn();
    for (int i = 0; i < 16; ++i)
        move(i, 1);
    session->getDisplayModel()->updateCursorPosition(150, 60);
    channel.calls.clear();
    move(30, 1);
    EXPECT_EQ(Calls{"motion 30 1"}, channel.calls);
}

TEST_F(DisplayViewInput, setup_mode_sequence_reaches_the_sender_as_shift_alone)
{
    QSignalSpy quasi(view, &Receiver::DisplayView::signalQuasiMode);
    const SetupModeWatch setupMode(*view);
    EXPECT_TRUE(sendKey(*view, true, kShiftL));
    EXPECT_TRUE(sendKey(*view, true, kSpace));
    EXPECT_EQ(1, view->heldKeyEventCount());
    EXPECT_TRUE(sendKey(*view, false, kSpace));
    EXPECT_TRUE(setupMode.on());
    EXPECT_EQ(0, view->heldKeyEventCount());
    sendKey(*view, false, kA);  // a Setup Mode key: not sent
    sendKey(*view, false, kShiftL);
    EXPECT_FALSE(setupMode.on());
    EXPECT_EQ((Calls{"key+ Shift_L", "releaseAllKeys", "releaseAllMouseButtons", "key- Shift_L"}), channel.calls);
    EXPECT_EQ(2, quasi.count());
}

TEST_F(DisplayViewInput, ordinary_typing_after_a_first_key_reaches_the_sender_in_order)
{
    sendKey(*view, true, kShiftL);
    sendKey(*view, true, kA);
    sendKey(*view, false, kA);
    sendKey(*view, false, kShiftL);
    EXPECT_EQ((Calls{"key+ Shift_L", "key+ a", "key- a", "key- Shift_L"}), channel.calls);
}

TEST_F(DisplayViewInput, ctrl_alt_end_in_either_order_sends_ctrl_alt_del_instead_of_end)
{
    for (auto first : {kControlL, kAltL}) {
        channel.calls.clear();
        const unsigned long second = first == kControlL ? kAltL : kControlL;
        sendKey(*view, true, first);
        sendKey(*view, true, second);
        sendKey(*view, true, kEnd);
        sendKey(*view, false, kEnd);
        sendKey(*view, false, second);
        sendKey(*view, false, first);
        EXPECT_EQ(1, int(std::count(channel.calls.begin(), channel.calls.end(), "sendCtrlAltDel")));
        EXPECT_EQ(0, int(std::count(channel.calls.begin(), channel.calls.end(), "key+ End")));
        if (QWidget* grabber = QWidget::keyboardGrabber())
            grabber->releaseKeyboard();
    }
}

TEST_F(DisplayViewInput, focus_loss_in_a_sequence_drops_held_keys_and_leaves_setup_mode)
{
    const SetupModeWatch setupMode(*view);
    sendKey(*view, true, kShiftL);
    sendKey(*view, true, kSpace);
    sendKey(*view, false, kSpace);
    ASSERT_TRUE(setupMode.on());
    channel.calls.clear();
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(view, &out);
    EXPECT_FALSE(setupMode.on());
    EXPECT_EQ(0, view->heldKeyEventCount());
    EXPECT_EQ((Calls{"releaseAllKeys", "releaseAllMouseButtons"}), channel.calls);
}

TEST_F(DisplayViewInput, num_lock_release_pushes_lock_states_after_the_release)
{
    sendKey(*view, true, kNumLock);
    sendKey(*view, false, kNumLock);
    EXPECT_EQ((Calls{"key+ Num_Lock", "key- Num_Lock"}), channel.calls);
    processEvents();
    EXPECT_EQ((Calls{"key+ Num_Lock", "key- Num_Lock", "updateToggleKeyStates"}), channel.calls);
}

TEST_F(DisplayViewInput, buttons_and_wheel_go_to_the_channel_unless_input_is_disabled)
{
    QSignalSpy handled(view, &Receiver::DisplayView::signalHandleEvent);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &press);
    QApplication::sendEvent(view, &release);
    QApplication::sendEvent(view, &wheel);
    EXPECT_EQ((Calls{"button+ 3", "button- 3", "button+ 5"}), channel.calls);
    EXPECT_EQ(3, handled.count());

    view->enableInput(false);
    channel.calls.clear();
    QApplication::sendEvent(view, &press);
    EXPECT_TRUE(channel.calls.empty());
    EXPECT_EQ(3, handled.count());
}

// A click or a wheel turn (a button press to X) in a sequence.
TEST_F(DisplayViewInput, a_click_or_wheel_in_a_sequence_sends_the_held_keys_first)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    const struct {
        QEvent* event;
        const char* sent;
    } cases[] = {{&press, "button+ 1"}, {&wheel, "button+ 4"}};
    view->slotEnableSendFirstKeyInASequence(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        channel.calls.clear();
        sendKey(*view, true, kShiftL);
        EXPECT_TRUE(channel.calls.empty());
        QApplication::sendEvent(view, c.event);
        EXPECT_EQ((Calls{"key+ Shift_L", c.sent}), channel.calls);
        sendKey(*view, false, kShiftL);
    }
}

} // namespace
