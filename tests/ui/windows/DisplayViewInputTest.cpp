// The display view's input road to the sender, through the session's keyboard
// and mouse channel of a real session on the loopback test sender: pointer
// clamping and echoes, the hot-key filter's verdicts on real key events,
// Ctrl-Alt-End, focus loss in a sequence and disabled input.

#include "FrameBufferSize.h"
#include "SenderViewFixture.h"
#include "ViewFixture.h"

#include "DisplayViewWindow.h"
#include "QtCursorFactory.h"
#include "SettingKeys.h"
#include "StubDirector.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

using namespace ViewTest;

namespace {

// Keysyms of the keys the tests type.
constexpr unsigned long kShiftL = 0xFFE1, kSpace = 0x20, kControlL = 0xFFE3, kAltL = 0xFFE9, kEnd = 0xFF57,
                        kA = 0x61, kB = 0x62;

using Calls = std::vector<std::string>;

// The sender's record of a motion, or of a position synchronisation, to (x, y).
std::string motion(int x, int y)
{
    return "handleMouseEvent type=2 x=" + std::to_string(x) + " y=" + std::to_string(y) + " button=3";
}
std::string sync(int x, int y)
{
    return "handleMouseEvent type=3 x=" + std::to_string(x) + " y=" + std::to_string(y) + " button=3";
}

const std::string kShiftDown = "handleKeyEvent down special 5 LeftShift";
const std::string kShiftUp = "handleKeyEvent up special 5 LeftShift";

class DisplayViewInput : public SenderViewTest
{
protected:
    void SetUp() override
    {
        SenderViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Unmapped: the moves of the local pointer that the view makes reach it
        // as no X events, only the moves the tests give it.
        view->hide();
        view->resize(200, 100);
        view->slotSetQuasiSequence("Shift Down, Space Down, Space Up");
        view->slotEnableKeyRepeatInASequence(false);
        view->slotMapCtrlAltEnd(true);
        view->slotEnableSendFirstKeyInASequence(true);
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
        sent();
    }

    // The sender sets the pointer to (x, y) on its own (or echoes a motion).
    void senderPointer(int x, int y) { session->getDisplayModel()->updateCursorPosition(x, y); }

    SettingGuard settings;
};

TEST_F(DisplayViewInput, motion_is_clamped_to_the_widget)
{
    const struct {
        int x, y, sentX, sentY;
    } cases[] = {{-5, 10, 0, 10}, {200, 10, 199, 10}, {50, -1, 50, 0}, {50, 100, 50, 99}, {20, 30, 20, 30}};
    for (const auto& c : cases) {
        move(c.x, c.y);
        EXPECT_EQ(Calls{motion(c.sentX, c.sentY)}, sent(1)) << c.x << "," << c.y;
    }
}

// With mouse synchronisation on, each motion sent waits for its echo; a position
// the sender sets on its own moves the local pointer, and the next motion sends
// a synchronisation to it in place of the motion, unless 16 motions wait. Which
// of the two the next motion sends tells how many wait.
TEST_F(DisplayViewInput, pointer_echoes_keep_the_sixteen_newest_and_an_unknown_position_warps)
{
    syncOn();
    const struct {
        const char* name;
        int moves;  // motions to (i, 1), i from 0
        int echo;   // the sender then echoes (echo, 1); -1: no echo
        int more;   // motions after the echo
        bool warps; // whether the sender's own position then moves the pointer
    } cases[] = {
        {"15 waiting", 15, -1, 0, true},
        {"16 waiting", 16, -1, 0, false},
        {"20 sent, the 16 newest wait", 20, -1, 0, false},
        // The third oldest of the 16 newest (4, 5, 6) echoes: it and the two before go.
        {"13 left after the echo, then 15", 20, 6, 2, true},
        {"13 left after the echo, then 16", 20, 6, 3, false},
        {"an echo of the newest empties the list", 16, 15, 15, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.moves; ++i)
            move(i, 1);
        if (c.echo >= 0)
            senderPointer(c.echo, 1);
        for (int i = 0; i < c.more; ++i)
            move(40 + i, 2);
        EXPECT_EQ(std::size_t(c.moves + c.more), sent(c.moves + c.more).size())
            << "an echo moves no pointer: every motion is sent";
        senderPointer(150, 60);
        move(151, 61);
        EXPECT_EQ(Calls{c.warps ? sync(150, 60) : motion(151, 61)}, sent(1));
        move(152, 61);
        EXPECT_EQ(Calls{motion(152, 61)}, sent(1)) << "one synchronisation per position";
        // An echo of the newest motion empties the list for the next case.
        move(199, 99);
        senderPointer(199, 99);
        sent(1);
    }
}

TEST_F(DisplayViewInput, setup_mode_sequence_reaches_the_sender_as_shift_alone)
{
    QSignalSpy quasi(view, &Receiver::DisplayView::signalQuasiMode);
    const SetupModeWatch setupMode(*view);
    EXPECT_TRUE(sendKey(*view, true, kShiftL));
    EXPECT_TRUE(sendKey(*view, true, kSpace));
    EXPECT_EQ(Calls{kShiftDown}, sent(1)) << "the space is held";
    EXPECT_TRUE(sendKey(*view, false, kSpace));
    EXPECT_TRUE(setupMode.on());
    // Entering Setup Mode lets go of every key at the sender; the held space is dropped.
    EXPECT_EQ(Calls{kShiftUp}, sent(1));
    sendKey(*view, true, kA); // a Setup Mode key: not sent
    sendKey(*view, false, kA);
    sendKey(*view, false, kShiftL);
    EXPECT_EQ(Calls{kShiftUp}, sent(1)) << "releasing Shift sends its release";
    EXPECT_FALSE(setupMode.on());
    EXPECT_EQ(2, quasi.count());
    sendKey(*view, true, kB);
    sendKey(*view, false, kB);
    EXPECT_EQ((Calls{"handleKeyEvent down U+0062 'b'", "handleKeyEvent up U+0062 'b'"}), sent(2))
        << "neither the space nor the Setup Mode key";
}

TEST_F(DisplayViewInput, ordinary_typing_after_a_first_key_reaches_the_sender_in_order)
{
    sendKey(*view, true, kShiftL);
    sendKey(*view, true, kA);
    sendKey(*view, false, kA);
    sendKey(*view, false, kShiftL);
    EXPECT_EQ((Calls{kShiftDown, "handleKeyEvent down U+0061 'a'", "handleKeyEvent up U+0061 'a'", kShiftUp}),
              sent(4));
}

TEST_F(DisplayViewInput, ctrl_alt_end_in_either_order_sends_ctrl_alt_del_instead_of_end)
{
    for (auto first : {kControlL, kAltL}) {
        const unsigned long second = first == kControlL ? kAltL : kControlL;
        sendKey(*view, true, first);
        sendKey(*view, true, second);
        sendKey(*view, true, kEnd);
        sendKey(*view, false, kEnd);
        sendKey(*view, false, second);
        sendKey(*view, false, first);
        const Calls calls = sent(6);
        EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "handleKeyEvent down special 30 Delete"))
            << ::testing::PrintToString(calls);
        EXPECT_EQ(0, std::count(calls.begin(), calls.end(), "handleKeyEvent down special 20 End"))
            << ::testing::PrintToString(calls);
        if (QWidget* grabber = QWidget::keyboardGrabber())
            grabber->releaseKeyboard();
    }
}

TEST_F(DisplayViewInput, focus_loss_in_a_sequence_drops_held_keys_and_leaves_setup_mode)
{
    // A key held for the sequence is dropped, and the one sent let go of.
    sendKey(*view, true, kShiftL);
    sendKey(*view, true, kSpace);
    EXPECT_EQ(Calls{kShiftDown}, sent(1));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(view, &out);
    EXPECT_EQ(Calls{kShiftUp}, sent(1));
    sendKey(*view, true, kB);
    sendKey(*view, false, kB);
    EXPECT_EQ((Calls{"handleKeyEvent down U+0062 'b'", "handleKeyEvent up U+0062 'b'"}), sent(2))
        << "the held space never goes";

    // In Setup Mode.
    const SetupModeWatch setupMode(*view);
    sendKey(*view, true, kShiftL);
    sendKey(*view, true, kSpace);
    sendKey(*view, false, kSpace);
    ASSERT_TRUE(setupMode.on());
    sent(2);
    QApplication::sendEvent(view, &out);
    EXPECT_FALSE(setupMode.on());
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
    EXPECT_EQ((Calls{"handleMouseEvent type=0 x=5 y=5 button=2", "handleMouseEvent type=1 x=5 y=5 button=2",
                     "handleWheelEvent x=5 y=5 delta=-120"}),
              sent(3));
    EXPECT_EQ(3, handled.count());

    view->enableInput(false);
    QApplication::sendEvent(view, &press);
    move(7, 7);
    EXPECT_EQ(Calls{}, sent());
    EXPECT_EQ(3, handled.count());
}

// A click or a wheel turn (a button press to X) in a sequence.
TEST_F(DisplayViewInput, a_click_or_wheel_in_a_sequence_sends_the_held_keys_first)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    const struct {
        QEvent* event;
        const char* sent;
    } cases[] = {{&press, "handleMouseEvent type=0 x=5 y=5 button=0"}, {&wheel, "handleWheelEvent x=5 y=5 delta=120"}};
    view->slotEnableSendFirstKeyInASequence(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        sendKey(*view, true, kShiftL);
        EXPECT_EQ(Calls{}, sent());
        QApplication::sendEvent(view, c.event);
        EXPECT_EQ((Calls{kShiftDown, c.sent}), sent(2));
        sendKey(*view, false, kShiftL);
        if (c.event == &press)
            QApplication::sendEvent(view, &release);
        sent(1);
    }
}

} // namespace

namespace {

// The view's session side of the channel: mouse synchronisation at connect,
// Ctrl-Alt-Del, focus loss, Setup Mode and the lock keys, each with the
// session's channel and without one.
class DisplayViewSessionChannel : public SenderViewTest
{
protected:
    // Whether mouse synchronisation is on in the view: a position the sender
    // sets on its own then moves the local pointer, and the next motion sends a
    // synchronisation in its place.
    bool mouseSyncOn(int x)
    {
        session->getDisplayModel()->doUpdateFloorOwner(true);
        sent(); // the GUI thread takes the floor change in
        session->getDisplayModel()->updateCursorPosition(x, 40);
        QMouseEvent move(QEvent::MouseMove, QPointF(x + 1, 41), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        const Calls calls = sent(1);
        return calls == Calls{sync(x, 40)};
    }

    SettingGuard settings;
};

TEST_F(DisplayViewSessionChannel, connect_switches_mouse_sync_as_setting_and_sender_allow)
{
    view->hide(); // the moves the test gives only
    view->resize(200, 100);
    const struct {
        const char* setting;
        bool senderAccepts;
        bool expected;
    } cases[] = {{"1", true, true}, {"1", false, false}, {"0", true, false}};
    int x = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.senderAccepts ? " accepted" : " refused"));
        settings.setKey(Receiver::Keys::IsMouseSyncEnabled, c.setting);
        sender->updateScript([&](TestPeer::SenderScript& script) {
            script.missingOperations.clear();
            if (!c.senderAccepts)
                script.missingOperations.insert("setMouseSync");
        });
        view->disconnected();
        view->connected();
        EXPECT_EQ(c.expected, mouseSyncOn(x += 10));
        view->disconnected();
        EXPECT_FALSE(mouseSyncOn(x += 10)) << "off after a disconnect";
    }
}

TEST_F(DisplayViewSessionChannel, ctrl_alt_del_and_focus_loss_reach_the_sender)
{
    const std::vector<std::string> ctrlAltDel{
        "handleKeyEvent down special 3 LeftControl", "handleKeyEvent down special 1 LeftAlt",
        "handleKeyEvent down special 30 Delete",     "handleKeyEvent up special 30 Delete",
        "handleKeyEvent up special 3 LeftControl",   "handleKeyEvent up special 1 LeftAlt"};
    session->slotSendCtrlAltDel();
    view->slotSendCtrlAltDel();
    view->slotQuasiSequenceActivated(1);
    view->slotQuasiSequenceActivated(2);
    view->slotQuasiSequenceActivated(7);
    Calls expected;
    for (int i = 0; i < 4; ++i)
        expected.insert(expected.end(), ctrlAltDel.begin(), ctrlAltDel.end());
    EXPECT_EQ(expected, sent(expected.size()));

    sendKey(*view, true, kA);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    EXPECT_EQ(2u, sent(2).size());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(view, &out);
    EXPECT_EQ((Calls{"handleKeyEvent up U+0061 'a'", "handleMouseEvent type=1 x=3 y=4 button=1"}), sent(2));
}

// A session connected without a keyboard and mouse channel: the view sends
// nothing, and every path that would use the channel goes on without it.
TEST_F(DisplayViewSessionChannel, without_a_channel_nothing_reaches_the_sender)
{
    SessionTest::LinkedSession bare;
    auto* bareView = qobject_cast<Receiver::DisplayView*>(bare.getDisplayViewWidget());
    ASSERT_NE(nullptr, bareView);
    SessionTest::connectWithDevices(bare, *sender);
    ASSERT_EQ(nullptr, bare.getKeybdMouseSession());
    QSignalSpy handled(bareView, &Receiver::DisplayView::signalHandleEvent);
    settings.setKey(Receiver::Keys::IsMouseSyncEnabled, "1");
    bareView->connected();
    bareView->slotSendCtrlAltDel();
    EXPECT_FALSE(sendKey(*bareView, true, kA)) << "the key goes on through Qt";
    sendKey(*bareView, false, kA);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bareView, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 6), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bareView, &move);
    EXPECT_EQ(1, handled.count());
    bareView->slotQuasiMode(true);
    bareView->slotQuasiMode(false);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(bareView, &in);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(bareView, &out);
    processEvents();
    EXPECT_EQ(Calls{}, sent()) << "no keyboard or mouse call reached the sender";
    bare.disconnect(DisconnectByReceiver);
    delete bareView;
}

TEST_F(DisplayViewSessionChannel, setup_mode_releases_input_and_follows_the_setting)
{
    std::vector<bool> emitted;
    QObject::connect(view, &Receiver::DisplayView::signalQuasiMode, [&](bool on) { emitted.push_back(on); });
    const SetupModeWatch setupMode(*view);
    sendKey(*view, true, kA);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    sent(2);
    view->slotQuasiSequenceActivated(0);
    EXPECT_TRUE(setupMode.on());
    EXPECT_EQ((Calls{"handleKeyEvent up U+0061 'a'", "handleMouseEvent type=1 x=3 y=4 button=2"}), sent(2));
    view->slotQuasiSequenceDeactivated(0);
    EXPECT_FALSE(setupMode.on());
    EXPECT_EQ((std::vector<bool>{true, false}), emitted);

    settings.setKey(Receiver::Keys::HotkeysIsSetupModeEnabled, "0");
    sendKey(*view, true, kB);
    sent(1);
    view->slotQuasiMode(true);
    EXPECT_FALSE(setupMode.on());
    EXPECT_EQ(2u, emitted.size());
    EXPECT_EQ(Calls{}, sent()) << "nothing released";
    sendKey(*view, false, kB);
}

// A channel that has not sent the lock states yet sends all three at its first
// update.
class DisplayViewLockKeys : public SenderViewTest
{
protected:
    DisplayViewLockKeys() { pushLocksFirst = false; }
};

TEST_F(DisplayViewLockKeys, are_pushed_after_focus_in_through_a_posted_event)
{
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(view, &in);
    EXPECT_EQ(Calls{}, input->takeAsIs()) << "not before the GUI loop runs";
    const Calls calls = sent(3);
    EXPECT_EQ(3u, calls.size()) << ::testing::PrintToString(calls);
    for (const std::string& call : calls)
        EXPECT_EQ(0u, call.find("set")) << call << ": the lock states, the first time all three";
}

// A model in storage the test keeps after the model is gone, filled then with
// a pattern: a touch of the gone model crashes at once (its mutex and pointers
// lead nowhere), where freed memory might still answer as the model did.
class GoneModel final
{
public:
    GoneModel()
        : m_model(new (m_storage)
                      Receiver::DisplayModel(nullptr, nullptr, std::make_unique<Cursors::QtCursorFactory>()))
    {
    }
    ~GoneModel()
    {
        if (m_model)
            m_model->~DisplayModel();
    }
    GoneModel(const GoneModel&) = delete;
    GoneModel& operator=(const GoneModel&) = delete;

    Receiver::DisplayModel* model() const { return m_model; }
    // Ends the model as its session would (watchers see it go) and poisons its storage.
    void destroy()
    {
        m_model->~DisplayModel();
        m_model = nullptr;
        std::memset(m_storage, 0xA5, sizeof m_storage);
    }

private:
    alignas(Receiver::DisplayModel) unsigned char m_storage[sizeof(Receiver::DisplayModel)];
    Receiver::DisplayModel* m_model;
};

// A window may still hold the view after its session's model went: every path
// the director, the window's handlers, the X server or a leftover thread can
// still take does nothing with the model (the accessors answer from the view's
// own state), however far the view's own flags would let it go.
class DisplayViewWithoutModel : public SenderViewTest
{
};

TEST_F(DisplayViewWithoutModel, touches_the_model_on_no_path)
{
    SettingGuard settings;
    settings.setKey(Receiver::Keys::HotkeysIsSetupModeEnabled, "1");
    settings.setKey(Receiver::Keys::NetworkTimeoutIsGuiEnabled, "1");
    settings.setKey(Receiver::Keys::IsMatchReceiverResolutionEnabled, "1");
    GoneModel gone;
    gone.model()->setResolution(64, 48);
    ASSERT_TRUE(TestSupport::hasFrameBuffer(*gone.model(), 64, 48));
    QWidget window;
    // A second view of the connected session (the one the status slots are told
    // about), over the model that goes.
    auto* view = new Receiver::DisplayView(*session, &window, "view", gone.model());
    const SetupModeWatch setupMode(*view);
    // While the model lives, the flags that let the paths below reach the
    // model: the colorizer and mouse synchronisation on (a position the sender
    // sets moves the pointer, and the next motion synchronises in its place).
    view->enableColorizer(true);
    const auto syncRequests = [this] { return sender->log().calls("KeybdMouse.setMouseSync"); };
    const std::size_t before = syncRequests().size();
    view->connected();
    // The sender was asked (two-way) and said yes.
    ASSERT_EQ(before + 1, syncRequests().size());
    ASSERT_EQ("true", syncRequests().back().arguments) << "mouse synchronisation is on";
    const auto resolutionRequests = [this] {
        std::size_t requests = 0;
        for (const TestPeer::RecordedCall& call : sender->log().calls())
            requests += call.operation.find("setDisplay") != std::string::npos;
        return requests;
    };
    const std::size_t requestsBefore = resolutionRequests();
    gone.destroy();

    int width = 800, height = 600;
    view->setup(width, height);
    view->slotSetCursorShape();
    view->slotSetCursorPosition();
    view->slotFloorOwnerChanged();
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 6), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QPaintEvent exposed(QRect(0, 0, 10, 10));
    QApplication::sendEvent(view, &exposed);
    QResizeEvent resized(QSize(20, 20), view->size());
    QApplication::sendEvent(view, &resized);
    view->paint();
    view->slotModify(0, 0, 10, 10);
    view->slotCopy(0, 0, 10, 10);
    view->slotEnd();
    view->slotResolutionModified(640, 480);
    view->enableColorizer(false);
    view->setHighlightColor(0.5, 10, 20, 30);
    view->setHighlightColorEnable(true);
    view->slotConnectionWarning(*session);
    view->slotConnectionOk(*session);
    view->slotSetConnectionWarningColor(0x80FF0000u);
    view->slotQuasiMode(true); // and with it the cursor refresh
    view->connected();
    view->disconnected();
    processEvents();

    EXPECT_EQ(800, width);
    EXPECT_EQ(600, height);
    EXPECT_EQ(requestsBefore, resolutionRequests()) << "setup asked the sender for a resolution";
    EXPECT_FALSE(setupMode.on());
    EXPECT_EQ(nullptr, view->getBitmap());
    EXPECT_EQ(QSize(), view->getFrameBufferSize());
    // The move still goes to the sender; Setup Mode released nothing.
    EXPECT_EQ(Calls{motion(5, 6)}, sent(1));
}

// The session window cuts its size to the hosted view's frame buffer while the
// model lives; once it went, there is no frame to cut to, and a resize past the
// old frame keeps the size asked for.
TEST_F(DisplayViewWithoutModel, its_window_resizes_past_the_old_frame)
{
    SettingGuard settings;
    GoneModel gone;
    gone.model()->setResolution(64, 48);
    ASSERT_TRUE(TestSupport::hasFrameBuffer(*gone.model(), 64, 48));
    StubDirector director;
    Receiver::DisplayViewWindow window(director);
    window.setDisplayViewWidget(new Receiver::DisplayView(*session, nullptr, "view", gone.model()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(200, 150);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(64, 48); }))
        << "cut to the frame: " << window.width() << "x" << window.height();

    gone.destroy();
    window.resize(200, 150);
    processEvents();
    EXPECT_EQ(QSize(200, 150), window.size());
}

} // namespace
