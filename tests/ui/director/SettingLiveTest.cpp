// Settings changed anywhere reaching live sessions at the loopback test sender
// (which records what it is told) and their windows: image quality, boost and
// minimum in step across the toolbars, the panel and the senders; a session
// not connected yet left alone; a change through the automation interface; the
// colorizer's tint on screen; a time-out given to a session before it connects;
// and the Setup Mode sequence reaching every view.
#include "DirectorFixture.h"
#include "Error.h"

#include "AudioSession.h"
#include "DisplayModel.h"
#include "DisplayView.h"
#include "DisplayViewMenubar.h"
#include "DisplayViewWindow.h"
#include "IReceiverSession.h"
#include "IceTralvicApp.h"
#include "IdleApplication.h"
#include "JackAnswers.h"
#include "SenderSpeakerDevice.h"
#include "Singleton.h"
#include "TestCommunicator.h"
#include "UserProperties.h"
#include "ViewFixture.h"
#include "XvfbGuard.h"

#include <QCheckBox>
#include <QSlider>
#include <QTest>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace DirectorTest {
namespace {

using Receiver::DisplayView;
using Receiver::DisplayViewWindow;
using Receiver::IReceiverSession;

// An active director whose sessions connect to test senders of 160 x 120.
class SettingLive : public DirectorFixture
{
protected:
    // count sessions, each connected to a sender of its own.
    Receiver::UIDirector& connectAll(int count)
    {
        TestPeer::SenderScript script;
        script.width = 160;
        script.height = 120;
        std::vector<std::string> hosts;
        // Senders start in session order, so m_senders[i] is the peer of getSessions()[i];
        // makeLossy, plays and the tests rely on that pairing.
        for (int i = 0; i < count; ++i)
            hosts.push_back(hostOf(startSender(script)));
        Receiver::UIDirector& director = makeDirector(count);
        director.activate();
        director.setHostnames(hosts);
        director.connectAll();
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // this method must return the director.
        EXPECT_TRUE(pumpUntil([&] { return director.countActiveSessions() == count; }));
        return director;
    }
    // Makes the session lossy: its sender's next update comes in a lossy codec.
    void makeLossy(std::size_t i)
    {
        TestPeer::ImageUpdate update;
        update.codec = ZyrCodec::CodecNc;
        update.width = 16;
        update.height = 16;
        // One 16 x 16 update is enough. The session learns the codec from what it receives, so the
        // wait below ends once the update has been taken in, and deliverPosted then runs whatever
        // that left in the event queue.
        m_senders[i]->receiver().pushFrame({update});
        IReceiverSession* session = m_director->getSessions()[i];
        EXPECT_TRUE(pumpUntil([&] { return !session->isCodecLossless(); }));
        deliverPosted();
    }
    DisplayViewWindow& window(std::size_t i)
    {
        // Windows are looked up by session id, which need not equal the index i.
        return *m_director->getDisplayViewWindow(m_director->getSessions()[i]->getId());
    }
    PanelWidgets& panel() { return panelWidgets(); }
};

TEST_F(SettingLive, quality_boost_and_minimum_stay_in_step_across_toolbars_panel_and_senders)
{
    REQUIRE_X_DISPLAY();
    set("Experience.MinImageQuality", "50");
    set("ImageCodec.Quality", "65");
    set("ImageCodec.IsBoostEnabled", "1");
    connectAll(2);
    makeLossy(0);
    makeLossy(1);

    // 40 lies below the minimum of 50 set above, so the minimum has to come down with the quality:
    // quality goes from 65 to 40 and the minimum from 50 to 40, at both senders.
    ViewTest::toolbarOf(window(0))->imgQualitySlider->setValue(
        40); // the user moves the first toolbar's slider
    for (auto& sender : m_senders) {
        EXPECT_TRUE(pumpUntil([&] { return sender->settings().qualityFactor == 40; }));
        EXPECT_TRUE(pumpUntil([&] { return sender->settings().minimumImageQuality == 40; }));
    }
    // Nobody touched the second toolbar. It and the panel are read without a further wait, so they
    // must be in step by the time the senders have the value.
    EXPECT_EQ(40, ViewTest::toolbarOf(window(1))->imgQualitySlider->value());
    EXPECT_EQ("40", panel().shown("setFixedImageQuality"));
    EXPECT_EQ("40", panel().shown("setExperienceMinimumImageQuailty"));

    // Now the other toolbar leads, and the sender checked is the one whose own toolbar was not
    // moved. 60 is above the minimum of 40, so only the quality changes.
    ViewTest::toolbarOf(window(1))->imgQualitySlider->setValue(60);
    EXPECT_TRUE(pumpUntil([&] { return m_senders[0]->settings().qualityFactor == 60; }));
    EXPECT_EQ(40, setting("Experience.MinImageQuality").slotGetValueAsInt())
        << "raising leaves the minimum";

    // Boost was switched on at the start, so this is a real change; a checkbox set to the state it
    // already has emits no signal.
    ViewTest::toolbarOf(window(1))->enableBoostCheckbox->setChecked(false);
    for (auto& sender : m_senders)
        EXPECT_TRUE(pumpUntil([&] { return !sender->settings().qualityBoost; }));
    EXPECT_FALSE(ViewTest::toolbarOf(window(0))->enableBoostCheckbox->isChecked());
    EXPECT_EQ("false", panel().shown("setBoost"));
}

TEST_F(SettingLive, a_session_not_connected_yet_is_left_out_of_quality_and_boost)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender();
    Receiver::UIDirector& director = makeDirector(2);
    director.activate();
    // Only the first of the two sessions is connected; the second stays unconnected while the
    // settings change below.
    director.connectToSender(*director.getSessions()[0], hostOf(sender));
    ASSERT_TRUE(pumpUntil([&] { return director.getSessions()[0]->isConnected(); }));
    // Capturing starts after the connect, so the check for ERROR at the end covers just the two
    // setting changes.
    TestSupport::LogCapture errors(2);
    set("ImageCodec.IsBoostEnabled",
        setting("ImageCodec.IsBoostEnabled").slotGetValueAsBool() ? "0" : "1");
    set("ImageCodec.Quality", "23");
    EXPECT_TRUE(pumpUntil([&] { return sender.settings().qualityFactor == 23; }));
    // Boost was flipped from whatever value it had, and before the quality was set. Once the
    // quality of 23 has arrived, the boost is therefore expected to be there too and is read
    // without a wait of its own.
    EXPECT_EQ(sender.settings().qualityBoost,
              setting("ImageCodec.IsBoostEnabled").slotGetValueAsBool());
    EXPECT_FALSE(errors.contains("ERROR")) << errors.text();
}

TEST_F(SettingLive, a_setting_from_the_automation_interface_reaches_the_session_and_its_window)
{
    REQUIRE_X_DISPLAY();
    connectAll(1);
    makeLossy(0);
    TestSupport::TestCommunicator communicator;
    TestSupport::IdleApplication application;
    Ice::ObjectAdapterPtr adapter = communicator.get()->createObjectAdapterWithEndpoints(
        "Automation", communicator.loopbackEndpoints());
    // An Ice adapter holds incoming requests until it is activated, so this has to come before the
    // first SetProperty.
    adapter->activate();
    // The adapter keeps the servant under a generated identity. The cast can be unchecked because
    // the type of the object just added is known.
    const auto app = ZyrTralvic::IIceAppPrx::uncheckedCast(
        adapter->addWithUUID(new ZyrTralvic::IceTralvicApp(adapter, application)));

    // A locked setting only disables its widgets: the controlling program, which
    // locks settings it sets itself, still writes it.
    set("ImageCodec.IsMutable", "0");
    set("ImageCodec.Quality.IsMutable", "0");
    // From an Ice thread, as the controlling program's.
    app->SetProperty("Tralvic.ImageCodec.Quality", "42");
    // The sender gets the value over its connection and the toolbar through the GUI's events, so
    // both are polled for instead of being read right after the call.
    EXPECT_TRUE(pumpUntil([&] { return m_senders[0]->settings().qualityFactor == 42; }));
    EXPECT_TRUE(pumpUntil([&] { return ViewTest::toolbarOf(window(0))->imgQualitySlider->value() == 42; }));

    ASSERT_TRUE(window(0).isVisible());
    // The property is addressed by session id, not by index: for id 0 it is
    // Tralvic.Session.0.RemoteDisplayWindow.IsVisible.
    const std::string visible = "Tralvic.Session." +
                                std::to_string(m_director->getSessions()[0]->getId()) +
                                ".RemoteDisplayWindow.IsVisible";
    app->SetProperty(visible, "0");
    EXPECT_TRUE(pumpUntil([&] { return !window(0).isVisible(); }));
    app->SetProperty(visible, "1");
    EXPECT_TRUE(pumpUntil([&] { return window(0).isVisible(); }));
    // The servant was built with application, a local of this test, so the adapter is shut down
    // while that still exists.
    adapter->destroy();
}

TEST_F(SettingLive, the_colorizer_switched_on_by_its_setting_tints_the_updates_on_screen)
{
    REQUIRE_X_DISPLAY();
    set("Stats.IsColorizerEnabled", "0");
    connectAll(1);
    DisplayViewWindow& shown = window(0);
    DisplayView& view = *shown.getDisplayView();
    Receiver::DisplayModel& model = *m_director->getSessions()[0]->getDisplayModel();
    ViewTest::keepContents(shown.winId());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    // Compares the centre pixel of the 160 x 120 picture on screen with the same pixel in the
    // session's display model. It reads both afresh on each call, so pumpUntil can repeat it until
    // painting has caught up.
    const auto plain = [&] {
        return ViewTest::windowPixel(view.winId(), 80, 60) == ViewTest::framePixel(model, 80, 60);
    };
    m_senders[0]->pushPatternFrame();
    // This is the baseline: without a match here, the later mismatch would not show that the
    // colorizer caused it.
    ASSERT_TRUE(pumpUntil(plain));

    set("Stats.IsColorizerEnabled", "1");
    // The switch is delivered before the next frame is pushed, so that frame is drawn with the
    // colorizer on. Switching off below keeps the same order.
    deliverPosted();
    m_senders[0]->pushPatternFrame();
    ASSERT_TRUE(pumpUntil([&] { return !plain(); }));
    // Both values hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Equality is
    // allowed per channel, since one already at its limit cannot move; the wait above has shown
    // that the pixels differ. Over a frame pixel of 0x102030, 0x801018 would pass, but 0x801040
    // would fail because its blue rose.
    const uint32_t tinted = ViewTest::windowPixel(view.winId(), 80, 60);
    const uint32_t frame = ViewTest::framePixel(model, 80, 60);
    // Moved toward red: no channel away from it.
    EXPECT_GE((tinted >> 16) & 0xFF, (frame >> 16) & 0xFF)
        << std::hex << tinted << " over " << frame;
    EXPECT_LE((tinted >> 8) & 0xFF, (frame >> 8) & 0xFF) << std::hex << tinted << " over " << frame;
    EXPECT_LE(tinted & 0xFF, frame & 0xFF) << std::hex << tinted << " over " << frame;

    set("Stats.IsColorizerEnabled", "0");
    deliverPosted();
    m_senders[0]->pushPatternFrame();
    EXPECT_TRUE(pumpUntil(plain));
}

TEST_F(SettingLive, a_time_out_set_before_the_connect_goes_to_the_sender)
{
    REQUIRE_X_DISPLAY();
    TestPeer::TestSender& sender = startSender();
    Receiver::UIDirector& director = makeDirector(1, Mode::Plain);
    director.activate();
    set("Network.Timeout.Error", "45000");
    // The session exists but is not connected yet. Delivering the change first makes sure that it
    // precedes the connect, which then has to carry 45000 to the sender unchanged.
    deliverPosted();
    director.connectToSender(hostOf(sender));
    EXPECT_TRUE(pumpUntil([&] { return sender.settings().syncTimeoutMs == 45000; }))
        << sender.settings().syncTimeoutMs;
}

// Presses or releases keys in order in view.
void keys(DisplayView& view, bool press, std::initializer_list<unsigned long> keysyms)
{
    for (unsigned long keysym : keysyms)
        ViewTest::sendKey(view, press, keysym);
}

// Whether Shift (or Alt) with Space enters Setup Mode in view; leaves it again.
bool entersSetupMode(DisplayView& view, unsigned long modifier)
{
    // The watch is set up before the first key, so it sees the whole sequence.
    const ViewTest::SetupModeWatch setupMode(view);
    keys(view, true, {modifier, XK_space});
    keys(view, false, {XK_space});
    // Read after Space is released but with the modifier still held: the sequences under test end
    // with Space Up, so any earlier would be too soon, and the modifier's release is no part of
    // them.
    const bool entered = setupMode.on();
    keys(view, false, {modifier});
    // A keyboard grab left in place would take the keys meant for the next view tried.
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    return entered;
}

TEST_F(SettingLive, a_setup_mode_sequence_reaches_every_view_and_an_invalid_one_falls_back)
{
    REQUIRE_X_DISPLAY();
    set("Hotkeys.IsSetupModeEnabled", "1");
    Receiver::UIDirector& director = makeDirector(2);
    director.activate();
    // Keys pass a view's hot-key filter on their way to its session's keyboard
    // and mouse channel: the sessions are connected.
    connectEach(director);
    std::vector<DisplayView*> views;
    for (IReceiverSession* session : director.getSessions())
        views.push_back(director.getDisplayViewWindow(session->getId())->getDisplayView());
    set("Hotkeys.SetupModeSequence", "Alt Down, Space Down, Space Up");
    deliverPosted();
    // The new sequence replaces the default instead of adding to it: Alt works in both views and
    // Shift no longer does.
    for (DisplayView* view : views) {
        EXPECT_TRUE(entersSetupMode(*view, XK_Alt_L));
        EXPECT_FALSE(entersSetupMode(*view, XK_Shift_L));
    }

    TestSupport::LogCapture log(4);
    CatalogueBoxes boxes;
    set("Hotkeys.SetupModeSequence", "Shift Down"); // one event: too few
    deliverPosted();
    EXPECT_TRUE(
        log.contains("WARN  - Invalid setup mode sequence: Shift Down\n    Using default sequence"))
        << log.text();
    boxes.settle();
    // Exactly one box, although two sessions take the setting.
    EXPECT_EQ(boxes.ids(), std::vector<int>{Receiver::Error::SetupModeSequenceReset});
    // The panel shows the default that is now in force, while the setting itself keeps the
    // rejected text.
    EXPECT_EQ("Shift Down, Space Down, Space Up", panel().shown("setHotkeysSetupModeSequence"));
    EXPECT_EQ("Shift Down", setting("Hotkeys.SetupModeSequence").slotGetValue());
    for (DisplayView* view : views)
        EXPECT_TRUE(entersSetupMode(*view, XK_Shift_L));

    // Locked: no sequence at all, and the editor keeps the text.
    set("Hotkeys.IsMutable", "0");
    set("Hotkeys.SetupModeSequence", "Alt Down");
    deliverPosted();
    EXPECT_TRUE(log.contains(
        "ERROR - Invalid setup mode sequence: Alt Down\n    Setup mode inaccessible via hotkey"));
    boxes.settle();
    // The ids accumulate, so the box from the first rejection is still at the front of the list.
    EXPECT_EQ(boxes.ids(),
              (std::vector<int>{Receiver::Error::SetupModeSequenceReset, Receiver::Error::SetupModeSequenceDisabled}));
    EXPECT_EQ("Alt Down", panel().shown("setHotkeysSetupModeSequence"));
    // Neither modifier works now: unlike the unlocked case above, the default does not step in.
    for (DisplayView* view : views) {
        EXPECT_FALSE(entersSetupMode(*view, XK_Shift_L));
        EXPECT_FALSE(entersSetupMode(*view, XK_Alt_L));
    }
}

// ---- audio ----

// With a JACK server to play to (scripts/test starts one and names it in
// JACK_DEFAULT_SERVER); skipped without one.
class AudioSettings : public SettingLive
{
protected:
    // A skip in SetUp also keeps the test body from running, so the tests below need no check of
    // their own.
    void SetUp() override
    {
        if (!TestSupport::askWhileJackAnswers(&Receiver::AudioSession::isSupported))
            GTEST_SKIP() << "no JACK server answers";
    }
    // Whether the speaker channel of session i plays, as its sender sees it.
    bool plays(std::size_t i)
    {
        // Until the sender has made a speaker device there is none to ask, and that counts as not
        // playing. An expected false therefore also holds for a session whose speaker channel
        // never came up.
        const auto speaker = m_senders[i]->deviceFactory()->latest<TestPeer::SenderSpeakerDevice>();
        return speaker && speaker->isEnabled();
    }
    // Element i of expected is the state awaited for session i; step only labels a failure. The
    // sessions are awaited one after another, and an earlier one is not looked at again once it
    // has matched.
    void waitPlaying(const char* step, std::initializer_list<bool> expected)
    {
        std::size_t i = 0;
        for (bool on : expected) {
            EXPECT_TRUE(pumpUntil([&] { return plays(i) == on; }))
                << step << ": session " << i << (on ? " silent" : " plays");
            ++i;
        }
    }
};

TEST_F(AudioSettings, audio_follows_the_focused_window_when_asked)
{
    REQUIRE_X_DISPLAY();
    set("Audio.IsEnabled", "1");
    set("Audio.IsFollowsFocusEnabled", "0");
    connectAll(2);
    waitPlaying("connected", {true, true});
    // The focus is reported to the director directly, with no real focus change on the X server.
    // Following is still off here, so the director has to remember window 1 for when it is
    // switched on: that gives {false, true} below.
    m_director->slotFocusIn(window(1).getDisplayView());

    set("Audio.IsFollowsFocusEnabled", "1");
    deliverPosted();
    waitPlaying("following the focus", {false, true});
    m_director->slotFocusIn(window(0).getDisplayView()); // the focus moves on
    waitPlaying("the focus moved", {true, false});

    set("Audio.IsFollowsFocusEnabled", "0");
    deliverPosted();
    waitPlaying("not following", {true, true});
    // The handler takes the state of a mute button, the inverse of the setting: true turns
    // Audio.IsEnabled off.
    m_director->getAudioIsEnabledHandler()->slotUiHandler(true); // the mute button pressed
    EXPECT_FALSE(setting("Audio.IsEnabled").slotGetValueAsBool());
    deliverPosted();
    waitPlaying("muted", {false, false});
    EXPECT_EQ("true", panel().shown("muteAudio"));
}

TEST_F(AudioSettings, stereo_and_quality_set_the_recording_format)
{
    REQUIRE_X_DISPLAY();
    set("Audio.IsInStereo", "1");
    set("Audio.Quality", "1");
    connectAll(1);
    // The arguments of the latest recorder format call, as channels, bits and sample rate. It is
    // empty while no call has been logged, so the polling simply goes on.
    const auto lastFormat = [&] {
        const auto calls = m_senders[0]->log().calls("Speaker.setRecorderFormat");
        return calls.empty() ? std::string() : calls.back().arguments;
    };
    EXPECT_TRUE(pumpUntil([&] { return lastFormat() == "2,16,22050"; })) << lastFormat();
    set("Audio.IsInStereo", "0");
    deliverPosted();
    // One setting changes at a time: stereo off turns 2 channels into 1 and leaves the rate, then
    // quality 2 raises 22050 to 44100 and leaves the channels.
    EXPECT_TRUE(pumpUntil([&] { return lastFormat() == "1,16,22050"; })) << lastFormat();
    set("Audio.Quality", "2");
    deliverPosted();
    EXPECT_TRUE(pumpUntil([&] { return lastFormat() == "1,16,44100"; })) << lastFormat();
}

TEST_F(AudioSettings, the_follows_focus_box_needs_two_sessions)
{
    REQUIRE_X_DISPLAY();
    Receiver::UIDirector& director = makeDirector(1);
    director.activate();
    EXPECT_EQ("false", panel().shown("enableAudioFocusFollowsControl"));
    // A director whose question to a loaded JACK server was turned away rightly
    // shows no audio: it is made again.
    if (!TestSupport::whileJackAnswers([&] { makeDirector(2).activate(); }))
        GTEST_SKIP() << "the JACK server never answered this process";
    EXPECT_EQ("true", panel().shown("enableAudioFocusFollowsControl"));
    set("Audio.IsMutable", "0");
    set("Audio.IsFollowsFocusEnabled.IsMutable", "0");
    set("Audio.IsFollowsFocusEnabled.IsMutable", "1");
    // The box's own lock was closed and opened again after the group was locked. Opening it last
    // must not override the group's lock.
    deliverPosted();
    EXPECT_EQ("false", panel().shown("enableAudioFocusFollowsControl"))
        << "a locked group disables it";
}

TEST_F(SettingLive, without_audio_output_the_audio_controls_show_off_and_disabled)
{
    REQUIRE_X_DISPLAY();
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = server ? server : "";
    setenv("JACK_DEFAULT_SERVER", "no-such-jack-server", 1);
    set("Audio.IsEnabled", "1");
    set("Audio.IsInStereo", "1");
    set("Audio.Quality", "2");
    makeDirector(2).activate();
    // The name is put back once the director has been made and activated without a server. A
    // variable that was not set before is removed, since an empty value is not the same as none.
    if (server)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
    // The settings above ask for sound on, stereo and quality 2, yet the panel must show muted,
    // mono and quality 0 with the controls disabled: what it shows follows the missing output, not
    // the stored values.
    const struct
    {
        const char* operation;
        const char* shown;
    } shown[] = {{"muteAudio", "true"},
                 {"setStereo", "false"},
                 {"setAudioFollowsFocus", "false"},
                 {"setAudioQuality", "0"},
                 {"enableAudioControls", "false"},
                 {"enableMuteControl", "false"},
                 {"enableAudioStereoControl", "false"},
                 {"enableAudioFocusFollowsControl", "false"},
                 {"enableAudioQualityControl", "false"}};
    for (const auto& s : shown)
        EXPECT_EQ(s.shown, panel().shown(s.operation).toStdString()) << s.operation;
    // Never shown on the way either.
    for (const char* change : {"muteAudioSB checked false", "audioStereoCheckBox checked true", "muteAudioSB usable true"})
        EXPECT_FALSE(panel().changes().contains(change)) << change << " in " << panel().changes().join(' ').toStdString();
}

} // namespace
} // namespace DirectorTest
