// What the UI director gives the session windows and views it makes: the
// connection-warning colour (read back as pixels of a connected window) and
// Setup Mode, entered through a view's configured hot key or from the control
// panel.
#include "DirectorFixture.h"
#include "StatusWidget.h"

#include "DisplayModel.h"
#include "DisplayView.h"
#include "DisplayViewMenubar.h"
#include "DisplayViewWindow.h"
#include "IReceiverSession.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "OptionsWidget.h"
#include "ViewFixture.h"
#include "XvfbGuard.h"

#include <QTest>

#include <X11/keysym.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <thread>

namespace DirectorTest {
namespace {

using Receiver::DisplayView;
using Receiver::DisplayViewWindow;
using Receiver::IReceiverSession;

// Emits the session's connection-health report from a thread of its own, as the
// session's status thread does.
void reportHealth(IReceiverSession& session, bool ok)
{
    // The signal is emitted from a thread other than the GUI thread, so a caller pumps events
    // afterwards until the pixels show the result.
    std::thread status([&] {
        if (ok)
            emit session.signalConnectionOk(session);
        else
            emit session.signalConnectionWarning(session);
    });
    // Joining here keeps the captured references valid for the whole run of the thread, and means
    // the report has been emitted when the function returns.
    status.join();
}

using DirectorWindows = DirectorFixture;

// One pixel is followed through five states: the sender's pattern, green after a warning, the
// pattern again after an OK report and a new frame, the setting changed to blue, and blue after a
// second warning.
TEST_F(DirectorWindows, a_connected_window_shows_the_warning_in_the_configured_colour)
{
    REQUIRE_X_DISPLAY();
    set("ConnectionWarningColor", "00ff00"); // no alpha byte: the colour covers the frame
    set("Network.Timeout.IsGuiEnabled", "1");
    TestPeer::SenderScript script;
    script.width = 160;
    script.height = 120;
    TestPeer::TestSender& sender = startSender(script);
    Receiver::UIDirector& director = makeDirector(1, Mode::Plain);
    director.connectToSender(hostOf(sender));
    IReceiverSession& session = *director.getSessions()[0];
    // The connect goes on while events are pumped. The window's view and the session's model are
    // used only once it has succeeded.
    ASSERT_TRUE(pumpUntil([&] { return session.isConnected(); }));
    DisplayViewWindow& window = *director.getDisplayViewWindow(session.getId());
    DisplayView& view = *window.getDisplayView();
    ViewTest::keepContents(window.winId());
    // Pixels are read back from the X window itself, so it has to be exposed before the first
    // reading means anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Receiver::DisplayModel& model = *session.getDisplayModel();
    // Reads the screen afresh on each call, which lets the same lambda serve as a wait condition
    // and as the value printed on failure.
    const auto shown = [&] { return ViewTest::windowPixel(view.winId(), 2, 2); };
    sender.pushPatternFrame();
    // The expected value comes from the session's own frame buffer, not from a constant, so the
    // check holds whatever the pattern puts at (2, 2).
    ASSERT_TRUE(pumpUntil([&] { return shown() == ViewTest::framePixel(model, 2, 2); }));
    // Were the pattern green at this point, the wait after the warning would succeed at once
    // without any warning drawn.
    ASSERT_NE(shown(), 0x00FF00u) << "the pattern must differ from the warning colour";

    reportHealth(session, false);
    EXPECT_TRUE(pumpUntil([&] { return shown() == 0x00FF00u; })) << std::hex << shown();
    reportHealth(session, true);
    // The pattern is awaited only after a fresh frame: the OK report is not expected to repaint
    // the view by itself.
    sender.pushPatternFrame();
    EXPECT_TRUE(pumpUntil([&] { return shown() == ViewTest::framePixel(model, 2, 2); }))
        << "the next frame is drawn without the warning: " << std::hex << shown();

    // A new colour setting reaches every view.
    set("ConnectionWarningColor", "0000ff");
    auto* table = ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
    // The slot is called directly with the property looked up by its full name, so the new colour
    // is handed over before the next warning is reported.
    director.slotConnectionWarningColorProp(
        *table->getProperty(Receiver::UserProperties::fullName("ConnectionWarningColor")));
    // The last report was OK, so a new warning is needed to draw the colour. Blue (0x0000FF)
    // differs from the earlier green, so a view that kept the old colour fails here.
    reportHealth(session, false);
    EXPECT_TRUE(pumpUntil([&] { return shown() == 0x0000FFu; })) << std::hex << shown();
}

TEST_F(DirectorWindows, each_window_hosts_its_sessions_view_and_follows_its_connection)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender();
    Receiver::UIDirector& director = makeDirector(2, Mode::Plain);
    const auto sessions = director.getSessions();
    // Both sessions are indexed further down, so a wrong count has to end the test here.
    ASSERT_EQ(2u, sessions.size());
    for (IReceiverSession* session : sessions) {
        DisplayViewWindow& window = *director.getDisplayViewWindow(session->getId());
        QWidget* view = session->getDisplayViewWidget();
        // Checked first because two null pointers would compare equal in the lines below.
        ASSERT_NE(nullptr, view);
        EXPECT_EQ(view, window.getDisplayView()) << "session " << session->getId();
        // The same view is reached by three routes: from the session, from the window's accessor
        // and as the window's hosted widget. All have to give one object.
        EXPECT_EQ(view, window.widget());
        EXPECT_TRUE(window.isAncestorOf(view));
        EXPECT_FALSE(window.isVisible());
    }
    IReceiverSession& first = *sessions[0];
    DisplayViewWindow& window = *director.getDisplayViewWindow(first.getId());
    director.connectToSender(first, hostOf(sender));
    ASSERT_TRUE(pumpUntil([&] { return first.isConnected(); }));
    EXPECT_TRUE(pumpUntil([&] { return window.isVisible(); }));
    // Looked at once the first window is up: a director that showed its windows for any connection
    // would have shown this one too.
    EXPECT_FALSE(director.getDisplayViewWindow(sessions[1]->getId())->isVisible());
    director.disconnectAll();
    EXPECT_TRUE(pumpUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(first.getDisplayViewWidget(), window.getDisplayView()) << "the window keeps its view";
}

// The sender switching codec reaches the session's window (its toolbar's image
// controls are for lossy codecs) and the director (the control panel's
// experience settings are for lossy sessions), each through an event of its own.
TEST_F(DirectorWindows, a_codec_switch_reaches_the_window_and_the_panel_each_through_its_own_event)
{
    REQUIRE_X_DISPLAY();
    set("Experience.IsMutable", "1");
    TestPeer::TestSender& sender = startSender();
    Receiver::UIDirector& director = makeDirector(1, Mode::Plain);
    IReceiverSession& session = *director.getSessions()[0];
    director.connectToSender(hostOf(sender));
    // Both conditions are needed, since a session may already count as connected while its connect
    // is still finishing.
    ASSERT_TRUE(pumpUntil([&] { return session.isConnected() && !session.isConnecting(); }));
    // Delivers what the connect left queued, so that late start-up events do not mix with those of
    // the codec switches.
    deliverPosted();
    Receiver::DisplayViewMenubar& toolbar = *ViewTest::toolbarOf(*director.getDisplayViewWindow(session.getId()));
    QWidget& experience = *director.controlPanel()->options().ExperienceGroupBox;
    // Each lambda demands the toolbar's and the panel's state together, and neither is the
    // negation of the other. If only one of the two events arrived, both lambdas stay false and
    // the wait runs out.
    const auto lossyShown = [&] { return !toolbar.imgQualitySlider->isHidden() && experience.isEnabled(); };
    const auto losslessShown = [&] {
        return toolbar.imgQualitySlider->isHidden() && toolbar.imgQualityTL->text() == "lossless " &&
               !experience.isEnabled();
    };
    ASSERT_TRUE(session.isCodecLossless()) << "the test sender starts with raw frames";
    TestPeer::ImageUpdate update;
    update.width = 16;
    update.height = 16;
    // The order makes each pass a real switch: the session starts with raw frames, so CodecNc
    // comes first, then raw, then CodecNc again. Starting with raw would pass with no event
    // delivered.
    for (const ZyrCodec::ImageCodec codec : {ZyrCodec::CodecNc, ZyrCodec::CodecRaw, ZyrCodec::CodecNc}) {
        update.codec = codec;
        sender.receiver().pushFrame({update});
        const bool lossless = codec == ZyrCodec::CodecRaw;
        EXPECT_TRUE(pumpUntil([&] { return lossless ? losslessShown() : lossyShown(); }))
            << "codec " << static_cast<int>(codec) << ": toolbar slider hidden " << toolbar.imgQualitySlider->isHidden()
            << ", panel's experience settings enabled " << experience.isEnabled();
    }
}

// Presses (down) or releases (up) the keys in order in view.
void keys(DisplayView& view, bool press, std::initializer_list<unsigned long> keysyms)
{
    // Keys go out one at a time in list order, so a caller releasing a chord lists its keys in the
    // order they should come up.
    for (unsigned long keysym : keysyms)
        ViewTest::sendKey(view, press, keysym);
}

// Setup Mode is entered twice, by keys in the first view and by a direct call on the director.
// Both reach the two views, but only the second shows the toolbars.
TEST_F(DirectorWindows, setup_mode_from_a_view_key_reaches_every_view_and_from_the_panel_every_toolbar)
{
    REQUIRE_X_DISPLAY();
    set("Hotkeys.SetupModeSequence", "Alt Down, Space Down, Space Up");
    set("Hotkeys.IsSetupModeEnabled", "1");
    Receiver::UIDirector& director = makeDirector(2);
    const auto sessions = director.getSessions();
    DisplayViewWindow* windows[] = {director.getDisplayViewWindow(sessions[0]->getId()),
                                    director.getDisplayViewWindow(sessions[1]->getId())};
    DisplayView& first = *windows[0]->getDisplayView();
    DisplayView& second = *windows[1]->getDisplayView();
    // Keys pass the view's hot-key filter on their way to its session's
    // keyboard and mouse channel: the sessions are connected.
    connectEach(director);
    const ViewTest::SetupModeWatch firstMode(first), secondMode(second);
    // Visibility is asked relative to the window, so the answer depends on the toolbar's own state
    // and not on whether the window is on the screen.
    const auto toolbarsShown = [&] { return ViewTest::toolbarOf(*windows[0])->isVisibleTo(windows[0]) &&
                                            ViewTest::toolbarOf(*windows[1])->isVisibleTo(windows[1]); };
    const auto toolbarsHidden = [&] { return ViewTest::toolbarOf(*windows[0])->isHidden() &&
                                             ViewTest::toolbarOf(*windows[1])->isHidden(); };

    // The view was given the configured sequence: the default one does nothing.
    keys(first, true, {XK_Shift_L, XK_space});
    keys(first, false, {XK_space, XK_Shift_L});
    EXPECT_FALSE(controlPanel().commandModePB->isChecked());

    // These calls play the configured sequence step by step: Alt down, Space down, Space up. The
    // mode is expected on after the third step, with Alt still held.
    keys(first, true, {XK_Alt_L, XK_space});
    keys(first, false, {XK_space});
    EXPECT_TRUE(controlPanel().commandModePB->isChecked());
    // No key was sent to the second view, so its mode can only have come by way of the director.
    EXPECT_TRUE(secondMode.on());
    EXPECT_TRUE(toolbarsHidden()) << "entered from a view: the toolbars stay as they are";
    // Letting go of Alt ends the mode, and the end has to spread as the start did: to the panel's
    // button and to the other view.
    keys(first, false, {XK_Alt_L});
    EXPECT_FALSE(firstMode.on());
    EXPECT_FALSE(controlPanel().commandModePB->isChecked());
    EXPECT_FALSE(secondMode.on());

    // With no key held, the mode lasts until the matching call with false, which also has to hide
    // the toolbars again.
    director.enableQuasiMode(true);
    EXPECT_TRUE(firstMode.on());
    EXPECT_TRUE(secondMode.on());
    EXPECT_TRUE(toolbarsShown());
    director.enableQuasiMode(false);
    EXPECT_FALSE(secondMode.on());
    EXPECT_TRUE(toolbarsHidden());
}

} // namespace
} // namespace DirectorTest
