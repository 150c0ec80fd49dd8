// The keyboard and mouse channel of a session connected to the loopback test
// sender, fed with X events of an X server of the test program's own (the Qt
// application's, which the channel uses too): what the sender
// receives for keys, lock keys, buttons, wheel and motion, the releases,
// Ctrl-Alt-Del, mouse synchronisation, and a channel that may not send.

#include "PrivateX.h"

#include "LogCapture.h"
#include "SessionFixture.h"
#include "X11KeybdMouseReceiverSessionIce.h"

#include <ReceiverSessionIce.h>

#include <QX11Info>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using namespace ZyrKeybdMouse;
using TestPeer::SenderScript;

// A test calls connect() first, feeds events through key() and pointer(), and compares received()
// with the calls it expects. Tests that need a channel without a session create one themselves.
class KeybdMouseChannel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves the members null, and gtest runs TearDown all the same, hence its
        // checks.
        if (!QX11Info::isPlatformX11())
            GTEST_SKIP() << "Xvfb is not available";
        m_display = InputTest::openPrivateDisplay();
        ASSERT_TRUE(m_display);
    }

    // Goes from the channel outwards: the session is disconnected while the sender can still
    // answer, then the device and the session are let go, and only then is the sender stopped. One
    // test has stopped its sender already, so stop() must bear a second call.
    void TearDown() override
    {
        if (m_session)
            m_session->disconnect(DisconnectByReceiver);
        m_device = nullptr;
        m_session.reset();
        if (m_sender)
            m_sender->stop();
        if (m_display)
            XCloseDisplay(m_display);
    }

    // A sender that handles the calls of one connection in order (as a real
    // sender does), a session linked to it, and the channel paired through the
    // session's device factory.
    void connect(const SenderScript& script = SenderScript())
    {
        SessionTest::facadeCommunicator();
        TestPeer::SenderOptions options;
        // Ice then dispatches the requests of a connection one after another. Without it, a pool
        // of several threads could record calls out of order, and both waitForSender and the
        // comparisons of whole lists would prove nothing.
        options.properties = {"Ice.ThreadPool.Server.Serialize=1"};
        m_sender.reset(new TestPeer::TestSender(options, script));
        m_sender->start();
        m_session.reset(new SessionTest::LinkedSession);
        SessionTest::connectWithDevices(*m_session, *m_sender);
        m_factory = m_session->getDeviceFactory();
        m_device = m_factory->createKeybdMouseDevice();
        // Last, so that the calls made while connecting and pairing do not show up in the first
        // received().
        m_sender->log().clear();
    }

    // Returns once the sender has handled every call the channel has sent: a
    // two-way question on the channel's connection, which the sender answers after
    // every call sent before it.
    void waitForSender()
    {
        // uncheckedCast sends nothing itself, so this leaves a single call in the sender's log,
        // which received() filters out. It goes through the proxy and not the channel's input
        // methods, so it also works while the channel is disabled.
        KeybdMouseSessionIceIntfPrx::uncheckedCast(m_device->getRemoteTwowayProxy())
            ->isRelativeMouseMoveSupported();
    }

    // The input calls the sender has received so far, as "operation arguments".
    // Every call sent before is handled first (waitForSender).
    std::vector<std::string> received()
    {
        waitForSender();
        std::vector<std::string> calls;
        for (const TestPeer::RecordedCall& call : m_sender->log().calls()) {
            // "KeybdMouse.handleKeyEvent" becomes "handleKeyEvent". A name without a dot stays
            // whole, as npos + 1 wraps to 0. Calls that the sender refused are logged under
            // "Missing." and fail the prefix test below.
            const std::string operation = call.operation.substr(call.operation.find('.') + 1);
            if (call.operation.rfind("KeybdMouse.", 0) == 0 &&
                operation != "isRelativeMouseMoveSupported")
                calls.push_back(operation + (call.arguments.empty() ? "" : " " + call.arguments));
        }
        // Each call returns only what came since the last one, so tests also call it just to
        // discard what their preparation sent.
        m_sender->log().clear();
        return calls;
    }

    unsigned int keycode(unsigned long keysym) { return XKeysymToKeycode(m_display, keysym); }

    // state holds the modifiers as they were before the event, which is how X reports them:
    // Shift's own press has none, and its release has ShiftMask. The result is the channel's,
    // false when it did not take the event.
    bool key(bool press, unsigned long keysym, unsigned int state = 0)
    {
        XEvent event = InputTest::keyEvent(m_display, press, keycode(keysym), state);
        return m_device->handleXEvent(&event);
    }

    // button counts only for presses and releases; a motion event has no such field.
    bool pointer(int type, unsigned int button, int x, int y)
    {
        XEvent event{};
        if (type == MotionNotify) {
            event.xmotion.type = MotionNotify;
            event.xmotion.display = m_display;
            event.xmotion.x = x;
            event.xmotion.y = y;
        } else {
            event.xbutton.type = type;
            event.xbutton.display = m_display;
            event.xbutton.button = button;
            event.xbutton.x = x;
            event.xbutton.y = y;
        }
        return m_device->handleXEvent(&event);
    }

    // The first key after connecting brings all three lock states with it, even when they are off.
    // After that only a changed state is sent, ahead of the key that shows it.
    static const std::vector<std::string>& firstLocks()
    {
        static const std::vector<std::string> locks{
            "setCapsLockState false", "setNumLockState false", "setScrollLockState false"};
        return locks;
    }

    // first is taken by value because it is extended here; firstLocks() hands out a shared list
    // that must stay as it is.
    static std::vector<std::string> joined(std::vector<std::string> first,
                                           const std::vector<std::string>& then)
    {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    }

    // Owned by the fixture and closed in TearDown. It is a connection apart from the one Qt holds.
    Display* m_display = nullptr;
    std::unique_ptr<TestPeer::TestSender> m_sender;
    std::unique_ptr<SessionTest::LinkedSession> m_session;
    ZyrCore::ReceiverSessionIcePtr m_factory;
    X11KeybdMouseReceiverSessionIcePtr m_device;
};

TEST_F(KeybdMouseChannel, typed_keys_follow_the_lock_states_and_lock_keys_are_never_sent_as_keys)
{
    connect();
    EXPECT_TRUE(key(true, XK_Shift_L));
    EXPECT_TRUE(key(true, XK_a, ShiftMask));
    EXPECT_TRUE(key(false, XK_a, ShiftMask));
    EXPECT_TRUE(key(false, XK_Shift_L, ShiftMask));
    EXPECT_EQ(joined(firstLocks(),
                     {"handleKeyEvent down special 5 LeftShift", "handleKeyEvent down U+0061 'a'",
                      "handleKeyEvent up U+0061 'a'", "handleKeyEvent up special 5 LeftShift"}),
              received());

    // Caps Lock goes down and up untranslated; its state comes with the next key.
    EXPECT_TRUE(key(true, XK_Caps_Lock));
    // The release already carries LockMask, since the lock takes hold with the press. Even so
    // nothing is sent until the next ordinary key.
    EXPECT_TRUE(key(false, XK_Caps_Lock, LockMask));
    EXPECT_EQ(std::vector<std::string>{}, received());
    EXPECT_TRUE(key(true, XK_a, LockMask));
    EXPECT_TRUE(key(false, XK_a, LockMask));
    EXPECT_EQ((std::vector<std::string>{"setCapsLockState true", "handleKeyEvent down U+0061 'a'",
                                        "handleKeyEvent up U+0061 'a'"}),
              received());
    // The getters give the states the channel tracks, here set by the modifiers of the last
    // events.
    EXPECT_TRUE(m_device->getCapsLockState());
    EXPECT_FALSE(m_device->getNumLockState());
}

TEST_F(KeybdMouseChannel,
       keypad_keys_travel_as_digits_under_num_lock_and_as_navigation_keys_without)
{
    connect();
    // The state of each event decides. The first two carry Mod2, so Num Lock is announced as on
    // and Home goes out as Pad7. The third carries none, so "setNumLockState false" comes first
    // and the same key is then Home.
    key(true, XK_KP_Home, Mod2Mask);
    key(true, XK_KP_Delete, Mod2Mask);
    key(true, XK_KP_Home);
    key(true, XK_KP_Begin);
    key(true, XK_KP_Equal);
    EXPECT_EQ(joined({"setCapsLockState false", "setNumLockState true", "setScrollLockState false"},
                     {"handleKeyEvent down special 71 Pad7 keypad",
                      "handleKeyEvent down special 63 PadDecimal keypad", "setNumLockState false",
                      "handleKeyEvent down special 21 Home keypad",
                      "handleKeyEvent down special 12 Clear keypad",
                      "handleKeyEvent down keysym 0xffbd keypad"}),
              received());
}

TEST_F(KeybdMouseChannel, buttons_wheel_and_motion_reach_the_sender_with_positions_cut_to_16_bits)
{
    connect();
    struct Click
    {
        unsigned int button;
        int x, y;
    };
    // X buttons 1, 2, 3 and 8 arrive as 0, 1, 2 and 3. Buttons 4 and 5 are the wheel: the press
    // becomes a step of 120 or -120, and the release is taken but sends nothing.
    for (const Click& click : {Click{1, 10, 20}, Click{2, 1, 2}, Click{3, 3, 4}, Click{8, 5, 6},
                               Click{4, 7, 8}, Click{5, 9, 10}}) {
        EXPECT_TRUE(pointer(ButtonPress, click.button, click.x, click.y));
        // One pixel further on, so that the records show that a release has its own position and
        // not that of the press.
        EXPECT_TRUE(pointer(ButtonRelease, click.button, click.x + 1, click.y + 1));
    }
    // Positions keep their lower 16 bits: 70000 - 65536 = 4464, and -40000 + 65536 = 25536.
    EXPECT_TRUE(pointer(MotionNotify, 0, 70000, -40000));
    m_device->syncMouse(30, 40);
    EXPECT_EQ(
        (std::vector<std::string>{
            "handleMouseEvent type=0 x=10 y=20 button=0",
            "handleMouseEvent type=1 x=11 y=21 button=0",
            "handleMouseEvent type=0 x=1 y=2 button=1", "handleMouseEvent type=1 x=2 y=3 button=1",
            "handleMouseEvent type=0 x=3 y=4 button=2", "handleMouseEvent type=1 x=4 y=5 button=2",
            "handleMouseEvent type=0 x=5 y=6 button=3", "handleMouseEvent type=1 x=6 y=7 button=3",
            "handleWheelEvent x=7 y=8 delta=120", "handleWheelEvent x=9 y=10 delta=-120",
            "handleMouseEvent type=2 x=4464 y=25536 button=3",
            "handleMouseEvent type=3 x=30 y=40 button=3"}),
        received());
    // Event types the channel has no use for are turned down, so the caller can tell they were not
    // handled.
    XEvent other{};
    other.type = FocusIn;
    EXPECT_FALSE(m_device->handleXEvent(&other));
}

TEST_F(KeybdMouseChannel, release_all_sends_held_keys_in_keycode_order_and_each_held_button_once)
{
    connect();
    // The keys are pressed in the opposite order, z, Shift, a. Only with these keycodes in rising
    // order does the expected list tell keycode order from press order.
    ASSERT_LT(keycode(XK_a), keycode(XK_Shift_L));
    ASSERT_LT(keycode(XK_Shift_L), keycode(XK_z));
    key(true, XK_z);
    key(true, XK_Shift_L);
    key(true, XK_a, ShiftMask);
    key(true, XK_b, ShiftMask);
    // b is up again before the release, so it must not be released a second time.
    key(false, XK_b, ShiftMask);
    key(false, XK_x, ShiftMask); // never pressed: sent all the same
    pointer(ButtonPress, 1, 1, 1);
    // The same button pressed twice is still one held button and gets one release.
    pointer(ButtonPress, 1, 2, 2);
    pointer(ButtonPress, 3, 3, 3);
    // The button releases below carry this last position, 50 and 60, and not those of the presses.
    pointer(MotionNotify, 0, 50, 60);
    received();

    m_device->releaseAllKeys();
    m_device->releaseAllMouseButtons();
    EXPECT_EQ((std::vector<std::string>{
                  "handleKeyEvent up U+0061 'a'", "handleKeyEvent up special 5 LeftShift",
                  "handleKeyEvent up U+007A 'z'", "handleMouseEvent type=1 x=50 y=60 button=0",
                  "handleMouseEvent type=1 x=50 y=60 button=2"}),
              received());
    // The first round has emptied the records of held keys and buttons, so a second one sends
    // nothing.
    m_device->releaseAllKeys();
    m_device->releaseAllMouseButtons();
    EXPECT_EQ(std::vector<std::string>{}, received());
}

TEST_F(KeybdMouseChannel, ctrl_alt_del_releases_the_held_key_then_sends_six_ordinary_key_events)
{
    connect();
    key(true, XK_a);
    received();
    // The held a goes up first, so it is not down during the combination. The keys then go down as
    // Control, Alt, Delete and up as Delete, Control, Alt, which is not the reverse order.
    m_device->sendCtrlAltDel();
    EXPECT_EQ((std::vector<std::string>{
                  "handleKeyEvent up U+0061 'a'", "handleKeyEvent down special 3 LeftControl",
                  "handleKeyEvent down special 1 LeftAlt", "handleKeyEvent down special 30 Delete",
                  "handleKeyEvent up special 30 Delete", "handleKeyEvent up special 3 LeftControl",
                  "handleKeyEvent up special 1 LeftAlt"}),
              received());
}

TEST_F(KeybdMouseChannel, lock_states_follow_the_x_servers_locked_modifiers)
{
    connect();
    // Each modifier bit alone in a key event's state: Lock carries Caps Lock, Mod2
    // Num Lock, and no modifier Scroll Lock (it has a key but no modifier).
    key(true, XK_a);
    EXPECT_EQ(joined(firstLocks(), {"handleKeyEvent down U+0061 'a'"}), received());
    // Indexed by modifier bit: LockMask is 1 << 1 and Mod2Mask is 1 << 4.
    const char* const lockOf[8] = {nullptr, "setCapsLockState", nullptr, nullptr, "setNumLockState",
                                   nullptr, nullptr, nullptr};
    for (unsigned int bit = 0; bit < 8; ++bit) {
        // The release carries the bit and the next press does not. For Caps Lock and Num Lock that
        // gives on, key up, off, key down; the other bits change no lock state.
        key(false, XK_a, 1u << bit);
        key(true, XK_a);
        std::vector<std::string> expected{"handleKeyEvent up U+0061 'a'", "handleKeyEvent down U+0061 'a'"};
        if (lockOf[bit]) {
            // The inner entry goes in first. Putting "true" at the front before it would shift the
            // keys, and begin() + 1 would no longer lie between them.
            expected.insert(expected.begin() + 1, std::string(lockOf[bit]) + " false");
            expected.insert(expected.begin(), std::string(lockOf[bit]) + " true");
        }
        EXPECT_EQ(expected, received()) << "modifier " << bit;
    }
    // The loop leaves a pressed.
    key(false, XK_a);
    received();

    const unsigned int locks = LockMask | Mod2Mask;
    // The first mask says which modifiers are affected, the second which of them are locked. With
    // the same first mask, passing Mod2Mask alone later unlocks Caps Lock and keeps Num Lock.
    XkbLockModifiers(m_display, XkbUseCoreKbd, locks, locks);
    // The channel asks the server on another connection, so the change must have been processed
    // there before the update.
    XSync(m_display, False);
    m_device->updateToggleKeyStates();
    XkbLockModifiers(m_display, XkbUseCoreKbd, locks, Mod2Mask);
    XSync(m_display, False);
    m_device->updateToggleKeyStates();
    // Nothing has changed since the line before, and the expected list shows that nothing is sent
    // for it.
    m_device->updateToggleKeyStates();
    // Leaves the server without locks for the tests that follow. No update comes after it, so no
    // "setNumLockState false" is expected.
    XkbLockModifiers(m_display, XkbUseCoreKbd, locks, 0);
    XSync(m_display, False);
    EXPECT_EQ((std::vector<std::string>{"setCapsLockState true", "setNumLockState true",
                                        "setCapsLockState false"}),
              received());
    m_device->setScrollLockState(true);
    EXPECT_EQ(std::vector<std::string>{"setScrollLockState true"}, received());
    EXPECT_FALSE(m_device->getScrollLockState()) << "the tracked state stays";
}

TEST_F(KeybdMouseChannel, a_key_without_translation_is_reported_and_sent_as_keysym_zero)
{
    connect();
    std::unique_ptr<Display, int (*)(Display*)> control(InputTest::openPrivateDisplay(),
                                                        XCloseDisplay);
    // A key with no keysym at all, so there is nothing to translate it by.
    const int bare = InputTest::spareKeycode(control.get());
    ASSERT_GT(bare, 0);
    TestSupport::LogCapture log(2);
    // In the log text expected below, type=2 is X's KeyPress and state=1 is ShiftMask.
    XEvent event = InputTest::keyEvent(m_display, true, static_cast<unsigned int>(bare), ShiftMask);
    EXPECT_TRUE(m_device->handleXEvent(&event));
    EXPECT_EQ(joined(firstLocks(), {"handleKeyEvent down keysym 0x0000"}), received());
    EXPECT_TRUE(log.contains(
        "ERROR - X11KeybdMouseReceiverSessionIce::handleKeyXEvent: key translation appears to "
        "have failed\n\ttranslation data: event type=0 value type=3 key value=0 keypad=0\n"
        "\tX event data: type=2 send_event=0 state=1 keycode=" +
        std::to_string(bare) + "\n"))
        << log.text();
    EXPECT_TRUE(log.contains(
        "ERROR - This error may indicate an unsupported keyboard layout in use on the receiver"))
        << log.text();
}

TEST_F(KeybdMouseChannel, construction_switches_on_detectable_auto_repeat)
{
    Display* display = QX11Info::display();
    Bool supported = False;
    // Switched off first, on the connection the channel uses, so that the check after construction
    // shows that the constructor did it. With the setting on, X reports a held key as repeated
    // presses without releases in between.
    XkbSetDetectableAutoRepeat(display, False, &supported);
    ASSERT_FALSE(XkbGetDetectableAutoRepeat(display, &supported));
    const X11KeybdMouseReceiverSessionIcePtr device =
        X11KeybdMouseReceiverSessionIce::create(SessionTest::facadeCommunicator(), nullptr);
    EXPECT_TRUE(XkbGetDetectableAutoRepeat(display, &supported));
    // Created here and not by a session's factory, so no session will destroy it.
    device->destroy();
}

TEST_F(KeybdMouseChannel, sends_nothing_before_pairing_while_disabled_or_once_the_link_failed)
{
    SessionTest::facadeCommunicator();
    const X11KeybdMouseReceiverSessionIcePtr unpaired =
        X11KeybdMouseReceiverSessionIce::create(SessionTest::facadeCommunicator(), nullptr);
    XEvent press = InputTest::keyEvent(m_display, true, keycode(XK_a));
    EXPECT_FALSE(unpaired->handleXEvent(&press));
    EXPECT_FALSE(unpaired->setMouseSync(true));
    unpaired->destroy();

    connect();
    m_device->disable();
    EXPECT_FALSE(key(true, XK_a));
    EXPECT_FALSE(pointer(ButtonPress, 1, 1, 1));
    // Returns nothing, so only the sender's log can show that it was held back.
    m_device->sendCtrlAltDel();
    EXPECT_EQ(std::vector<std::string>{}, received());
    m_device->enable();
    EXPECT_TRUE(key(true, XK_b));
    // The lock states come only now: the keys turned down while disabled did not use up the first
    // update.
    EXPECT_EQ(joined(firstLocks(), {"handleKeyEvent down U+0062 'b'"}), received());

    // Started after the calls that worked, so it holds only what the failed link causes.
    TestSupport::LogCapture log(2);
    m_sender->stop();
    // This call needs an answer from the sender, so it meets the dead link at once and takes the
    // channel out of use.
    EXPECT_FALSE(m_device->setMouseSync(true));
    EXPECT_FALSE(m_device->isAlive());
    EXPECT_TRUE(log.contains("ERROR - X11KeybdMouseReceiverSessionIce::setMouseSync "))
        << log.text();
    EXPECT_FALSE(key(false, XK_b));
    EXPECT_FALSE(pointer(MotionNotify, 0, 1, 1));
    m_device->releaseAllKeys();
    m_device->releaseAllMouseButtons();
    const std::vector<std::string> lines = log.lines();
    // A single line may name the channel, the one from setMouseSync. The calls after it find the
    // channel down and must stay silent instead of logging a failure for each event.
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                               [](const std::string& line) {
                                   return line.find("X11KeybdMouseReceiverSessionIce") !=
                                          std::string::npos;
                               }))
        << log.text();
}

// A sender's answers about mouse calls, and what the channel makes of them.
struct MouseCase
{
    const char* name;
    // Applied before connecting, because the channel asks about one-way mouse calls while it
    // connects.
    std::function<void(SenderScript&)> script;
    // Also tells whether the channel outlives a refused mouse call.
    bool onewayMouse;
    // What setMouseSync(true) should return; false means the sender lacks the operation, and the
    // channel still stays alive.
    bool mouseSync;
    const char* logLine;
};

class KeybdMouseMouseProxy : public KeybdMouseChannel,
                             public ::testing::WithParamInterface<MouseCase>
{
};

// Keys and lock states go one-way, mouse calls as the sender answered: a sender
// that refuses the input calls stops a two-way channel, while one-way calls never
// hear of the refusal.
TEST_P(KeybdMouseMouseProxy, mouse_calls_and_mouse_sync_follow_the_senders_answers)
{
    SenderScript script;
    GetParam().script(script);
    TestSupport::LogCapture log(5);
    connect(script);
    EXPECT_EQ(GetParam().mouseSync, m_device->setMouseSync(true));
    EXPECT_TRUE(m_device->isAlive());
    pointer(MotionNotify, 0, 3, 4);
    const std::vector<std::string> calls = received();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("handleMouseEvent type=2 x=3 y=4 button=3", calls.back());
    EXPECT_TRUE(log.contains(GetParam().logLine)) << log.text();
    EXPECT_FALSE(log.contains("ERROR - X11KeybdMouse")) << log.text();

    // Added to the case's own script, so its earlier answers stay in force.
    for (const char* operation : {"handleKeyEvent", "setCapsLockState", "handleMouseEvent"})
        script.missingOperations.insert(operation);
    m_sender->setScript(script);
    key(true, XK_a); // the first lock update goes with it
    // Not received(), which would clear the log and with it the "Missing." entries counted next.
    waitForSender();
    EXPECT_EQ(1u, m_sender->log().count("Missing.setCapsLockState"));
    EXPECT_EQ(1u, m_sender->log().count("Missing.handleKeyEvent"));
    EXPECT_TRUE(m_device->isAlive()) << log.text();
    pointer(MotionNotify, 0, 5, 6);
    waitForSender();
    EXPECT_EQ(1u, m_sender->log().count("Missing.handleMouseEvent"));
    // In "oneway_not_supported" the motion call waits for its reply, gets the refusal, and the
    // channel goes down with an error logged. In "oneway_supported" no reply comes back, so it
    // stays alive and logs none.
    EXPECT_EQ(GetParam().onewayMouse, m_device->isAlive()) << log.text();
    EXPECT_EQ(!GetParam().onewayMouse,
              log.contains("ERROR - X11KeybdMouseReceiverSessionIce::handleMouseEvent "))
        << log.text();
}

// An unanswered question counts as a no: "question_missing" falls back to two-way calls like
// "oneway_not_supported", and differs from it only in the log line.
INSTANTIATE_TEST_SUITE_P(
    Table, KeybdMouseMouseProxy,
    ::testing::Values(
        MouseCase{"oneway_supported", [](SenderScript&) {}, true, true,
                  "DEBUG - X11KeybdMouseReceiverSessionIce::connect: mouse invocations are oneway"},
        MouseCase{"oneway_not_supported", [](SenderScript& s) { s.onewayMouseMove = false; }, false,
                  true,
                  "DEBUG - X11KeybdMouseReceiverSessionIce::connect: mouse invocations are twoway, "
                  "the sender does not support oneway mouse invocations"},
        MouseCase{"question_missing",
                  [](SenderScript& s) { s.missingOperations.insert("isOnewayMouseMoveSupported"); },
                  false, true,
                  "DEBUG - X11KeybdMouseReceiverSessionIce::connect: mouse invocations are twoway, "
                  "isOnewayMouseMoveSupported is unavailable at the sender"},
        MouseCase{"mouse_sync_missing",
                  [](SenderScript& s) { s.missingOperations.insert("setMouseSync"); }, true, false,
                  "DEBUG - X11KeybdMouseReceiverSessionIce::setMouseSync: sender does not support "
                  "mouse snap"}),
    [](const ::testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

} // namespace
