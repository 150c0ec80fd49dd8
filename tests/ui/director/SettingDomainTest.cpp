// The settings reaching the live sessions, views and windows through their
// handlers, on sessions that record what they are told (one connected, one not):
// which sessions each setting reaches, the experience rules (lossless sessions,
// the three mode names, the minimum below the quality), the request limit, the
// authenticator id, USB redirection moving between sessions, and the hot-key
// options and window switches on the real views and windows.
#include "DirectorFixture.h"
#include "SenderInput.h"
#include "RecordingSession.h"

#include "DisplayView.h"
#include "DisplayViewMenubar.h"
#include "DisplayViewWindow.h"
#include "ExperienceMinImageQualityHandler.h"
#include "ExperienceMinUpdateRateHandler.h"
#include "ExperienceModeHandler.h"
#include "FakeUsbDriver.h"
#include "Globals.h"
#include "Singleton.h"
#include "UsbManager.h"
#include "UserProperties.h"
#include "ViewFixture.h"
#include "XvfbGuard.h"

#include <QCheckBox>
#include <QToolButton>
#include <QSlider>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <utility>

namespace DirectorTest {
namespace {

using Strings = std::vector<std::string>;

// A director over recording sessions; their records start empty.
class SettingDomain : public DirectorFixture
{
protected:
    // Builds the director without sessions, then activates count recording sessions numbered from
    // 0, so that sessions[i] and a setting such as Usb.ActiveSession speak of the same index. With
    // active false the settings are not bound, and a test calls a handler directly. The records
    // are cleared last, after the posted notifications, so tests see just their own calls.
    Receiver::UIDirector& make(int count, Mode mode = Mode::Directory, bool active = true)
    {
        Receiver::UIDirector& director = makeDirector(0, mode);
        for (int i = 0; i < count; ++i) {
            sessions.push_back(new RecordingSession(i));
            director.activateSession(*sessions.back());
        }
        if (active)
            director.activate();
        deliverPosted();
        clear();
        return director;
    }
    void TearDown() override
    {
        // The director stops connected sessions when it goes; these never were.
        for (RecordingSession* session : sessions)
            session->connected = false;
    }
    void clear()
    {
        for (RecordingSession* session : sessions)
            session->calls.clear();
        panelWidgets().clearChanges();
    }
    void write(const std::string& key, const std::string& value)
    {
        set(key, value);
        deliverPosted();
    }
    PanelWidgets& panel() { return panelWidgets(); }

    std::vector<RecordingSession*> sessions; // owned by the director
};

// One setting and the record entry a session must get for it, either with its argument, as
// slotSetCodecQuality(40), or as a bare name. connectedOnly says whether the session without a
// connection must be left out.
struct SessionCase
{
    const char* key;
    const char* value;
    const char* call;
    bool connectedOnly;
};

void PrintTo(const SessionCase& c, std::ostream* os)
{
    *os << c.key << "=" << c.value;
}

class SessionsFollowSetting : public SettingDomain,
                              public ::testing::WithParamInterface<SessionCase>
{
};

TEST_P(SessionsFollowSetting, connected_or_not_as_the_setting_needs)
{
    REQUIRE_X_DISPLAY();
    const SessionCase& c = GetParam();
    make(2);
    sessions[0]->connected = true; // lossy
    write(c.key, c.value);
    // The record is filtered by the part before the bracket: slotSetCodecQuality(40) gives
    // slotSetCodecQuality. For a bare name find returns npos and substr keeps the whole text.
    // Comparing with a one-entry list also fails when the call is made twice.
    EXPECT_EQ(Strings{c.call},
              sessions[0]->callsOf(std::string(c.call).substr(0, std::string(c.call).find('('))));
    EXPECT_EQ(c.connectedOnly ? Strings{} : Strings{c.call},
              sessions[1]->callsOf(std::string(c.call).substr(0, std::string(c.call).find('('))));

    // The value it already has touches no session.
    clear();
    write(c.key, c.value);
    EXPECT_TRUE(sessions[0]->calls.empty());
}

// The time-outs go to the sessions in milliseconds as stored, 45000 as 45000, unlike the panel,
// which shows seconds. The first three settings go to connected sessions alone; the rest also
// reach a session that is not connected.
INSTANTIATE_TEST_SUITE_P(
    Settings, SessionsFollowSetting,
    ::testing::Values(
        // A session still connecting has nothing at its sender to tune yet.
        SessionCase{"ImageCodec.Quality", "40", "slotSetCodecQuality(40)", true},
        SessionCase{"ImageCodec.IsBoostEnabled", "0", "slotSetQualityBoost(false)", true},
        SessionCase{"MaxImageUpdateRequests", "7", "setMaxImageUpdateRequests(7)", true},
        SessionCase{"Experience.MinImageQuality", "33", "setMinimumImageQuality(33)", false},
        SessionCase{"Experience.MinUpdateRate", "12", "setMinimumUpdateRate(12)", false},
        SessionCase{"Experience.Mode", "AdjustBandwidth", "setExperienceMode(AdjustBandwidth)",
                    false},
        SessionCase{"Network.Timeout.Error", "45000", "setErrorTimeout(45000)", false},
        SessionCase{"Network.Timeout.Warning", "3000", "setWarnTimeout(3000)", false},
        SessionCase{"IsGlobalImageUpdateEnabled", "1", "enableGlobalImageUpdate", false},
        SessionCase{"IsMatchReceiverResolutionEnabled", "1", "enableMatchReceiverResolution",
                    false},
        SessionCase{"IsMatchReceiverPhysicalDisplaysEnabled", "1",
                    "enableMatchReceiverPhysicalDisplays", false},
        SessionCase{"AuthenticatorId", "Smartcard", "setAuthenticatorId(Smartcard)", false}));

TEST_F(SettingDomain, a_lossless_session_keeps_the_fixed_mode_and_locks_the_experience_group)
{
    REQUIRE_X_DISPLAY();
    make(2);
    sessions[0]->connected = true;
    sessions[0]->lossless = true;
    write("Experience.Mode", "AdjustImageQuality");
    // The lossless session is told of the change but gets the fixed mode in place of the stored
    // one; the decision is made per session, as the other one gets the mode as written.
    EXPECT_EQ(Strings{"setExperienceMode(FixedImageQuality)"}, sessions[0]->calls);
    EXPECT_EQ(Strings{"setExperienceMode(AdjustImageQuality)"}, sessions[1]->calls);

    // The session not connected counts as lossy: the group may be used.
    write("Experience.IsMutable", "0");
    // The sessions' state is changed directly, which writes no setting. Writing the flag 0 and
    // then 1 makes the handler look at the sessions anew and ends with the flag true, so the
    // result depends on the sessions alone.
    write("Experience.IsMutable", "1");
    EXPECT_EQ("true", panel().shown("enableExperienceControls"));
    sessions[1]->connected = true;
    sessions[1]->lossless = true;
    write("Experience.IsMutable", "0");
    write("Experience.IsMutable", "1");
    EXPECT_EQ("false", panel().shown("enableExperienceControls"));
}

TEST_F(SettingDomain, mode_buttons_need_a_connected_sender_that_adjusts)
{
    REQUIRE_X_DISPLAY();
    make(1);
    sessions[0]->connected = true;
    sessions[0]->experienceModes = false;
    write("Experience.Mode.IsMutable", "0");
    write("Experience.Mode.IsMutable", "1");
    EXPECT_EQ("false", panel().shown("enableExperienceModeControls"));
    sessions[0]->experienceModes = true;
    write("Experience.Mode.IsMutable", "0");
    write("Experience.Mode.IsMutable", "1");
    EXPECT_EQ("true", panel().shown("enableExperienceModeControls"));
}

TEST_F(SettingDomain, the_radio_buttons_write_only_the_mode_names)
{
    REQUIRE_X_DISPLAY();
    make(1);
    // The slots for the radio buttons are reached through the concrete handler type. A cast to a
    // reference throws std::bad_cast if the type is wrong, which fails the test instead of going
    // on with a null pointer.
    auto& mode =
        dynamic_cast<Receiver::ExperienceModeHandler&>(*m_director->getExperienceModeHandler());
    TestSupport::LogCapture errors(2);
    mode.slotUiHandler(QStringLiteral("Turbo"));
    EXPECT_EQ("FixedImageQuality", setting("Experience.Mode").slotGetValue());
    EXPECT_TRUE(errors.contains(
        "ERROR - ExperienceModeHandler::updateProperty - invalid experience mode Turbo"))
        << errors.text();

    mode.slotAdjustImageQualityRadioButtonClicked(true);
    EXPECT_EQ("AdjustImageQuality", setting("Experience.Mode").slotGetValue());
    deliverPosted();
    EXPECT_EQ(Strings{"setExperienceMode(AdjustImageQuality)"}, sessions[0]->calls);

    // The fixed button checked: the adjust button's release writes nothing, and
    // reaches the minimum boxes while the stored mode still adjusts.
    auto& minimum = dynamic_cast<Receiver::ExperienceMinImageQualityHandler&>(
        *m_director->getExperienceMinImageQualityHandler());
    auto& rate = dynamic_cast<Receiver::ExperienceMinUpdateRateHandler&>(
        *m_director->getExperienceMinUpdateRateHandler());
    // One click on the fixed button reaches the handlers as a release here and a check below. The
    // release must not write a mode, and since the fixed mode is not stored yet, the minimum boxes
    // are switched off while the store still says AdjustImageQuality.
    mode.slotAdjustImageQualityRadioButtonClicked(false);
    minimum.slotEnableUi(false);
    rate.slotEnableUi(false);
    EXPECT_EQ("AdjustImageQuality", setting("Experience.Mode").slotGetValue());
    EXPECT_EQ("false", panel().shown("enableExperienceMinImageQualityControls"));
    EXPECT_EQ("false", panel().shown("enableExperienceMinUpdateRateControls"));
    mode.slotFixedImageQualityRadioButtonClicked(true);
    EXPECT_EQ("FixedImageQuality", setting("Experience.Mode").slotGetValue());

    // In the fixed mode the boxes keep their state; a locked box stays off.
    panel().clearChanges();
    // With FixedImageQuality stored, a request to enable the box is ignored, so the record gets no
    // entry and -1 is expected.
    minimum.slotEnableUi(true);
    EXPECT_EQ(-1, panel().firstChange("enableExperienceMinImageQualityControls")) << panel().changes().join(' ').toStdString();
    set("Experience.Mode", "AdjustImageQuality");
    set("Experience.MinUpdateRate.IsMutable", "0");
    // The two settings above are set without delivering their notifications, so the slots have to
    // read the mode and the flag from the store when they are called. The mode allows both boxes,
    // and the rate's own flag then keeps that one off.
    minimum.slotEnableUi(true);
    rate.slotEnableUi(true);
    EXPECT_EQ("true", panel().shown("enableExperienceMinImageQualityControls"));
    EXPECT_EQ("false", panel().shown("enableExperienceMinUpdateRateControls"));
}

TEST_F(SettingDomain, a_minimum_from_a_widget_never_exceeds_the_quality)
{
    REQUIRE_X_DISPLAY();
    make(1);
    write("ImageCodec.Quality", "65");
    // 70 is above the quality of 65, so 65 is stored and the box is set back within the call; no
    // notification is delivered before the checks.
    m_director->getExperienceMinImageQualityHandler()->slotUiHandler(70);
    EXPECT_EQ("65", panel().shown("setExperienceMinimumImageQuailty")) << "the box is reset at once";
    EXPECT_EQ(65, setting("Experience.MinImageQuality").slotGetValueAsInt());

    write("Experience.MinImageQuality", "50");
    // Lowering the quality from 65 to 40 passes the minimum of 50, so the minimum is pulled down
    // to 40 as well. Raising the quality to 60 later leaves it at 40: the coupling works in one
    // direction.
    m_director->getImageCodecQualityHandler()->slotUiHandler(40);
    deliverPosted();
    EXPECT_EQ(40, setting("ImageCodec.Quality").slotGetValueAsInt());
    EXPECT_EQ(40, setting("Experience.MinImageQuality").slotGetValueAsInt());
    EXPECT_EQ("40", panel().shown("setExperienceMinimumImageQuailty"));
    m_director->getImageCodecQualityHandler()->slotUiHandler(60);
    EXPECT_EQ(40, setting("Experience.MinImageQuality").slotGetValueAsInt());

    // Another writer (the automation interface) is not held to it.
    write("Experience.MinImageQuality", "20");
    // Writing to the store directly bypasses slotUiHandler, where the limit is kept, so a minimum
    // of 20 may stand above a quality of 10.
    write("ImageCodec.Quality", "10");
    EXPECT_EQ(20, setting("Experience.MinImageQuality").slotGetValueAsInt());
}

class InvalidRequestLimit : public SettingDomain, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(InvalidRequestLimit, becomes_the_default_with_two_error_lines)
{
    REQUIRE_X_DISPLAY();
    make(2);
    sessions[0]->connected = true;
    TestSupport::LogCapture errors(2);
    write("MaxImageUpdateRequests", GetParam());
    // Replacing the value happens inside a notification and may post another one; this second
    // delivery lets it through before the checks.
    deliverPosted();
    EXPECT_EQ(4, setting("MaxImageUpdateRequests").slotGetValueAsInt());
    const std::string text = errors.text();
    EXPECT_NE(std::string::npos,
              text.find(std::string("ERROR - MaxImageUpdateRequestsHandler::updateProperty: "
                                    "invalid value specified: ") +
                        GetParam() + "\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("ERROR -     using default value of 4\n")) << text;
    const Strings limits = sessions[0]->callsOf("setMaxImageUpdateRequests");
    // all_of is true for an empty list, so the list must be shown to hold a call first. How many
    // calls are made is left open, as long as none passes on the bad value.
    ASSERT_FALSE(limits.empty());
    EXPECT_TRUE(std::all_of(limits.begin(), limits.end(), [](const std::string& c) {
        return c == "setMaxImageUpdateRequests(4)";
    }));
    EXPECT_TRUE(sessions[1]->calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Limits, InvalidRequestLimit, ::testing::Values("0", "-3"));

TEST_F(SettingDomain, an_authenticator_id_from_the_handler_reaches_no_session)
{
    REQUIRE_X_DISPLAY();
    make(2);
    // Going through the handler stores the id but leaves the sessions alone, even after delivery;
    // the same setting written by another writer, as below, is passed on, also to a session that
    // is not connected.
    m_director->getAuthenticatorIdHandler()->slotUiHandler(QStringLiteral("Card"));
    deliverPosted();
    EXPECT_EQ("Card", setting("AuthenticatorId").slotGetValue());
    EXPECT_TRUE(sessions[0]->calls.empty());
    write("AuthenticatorId", "Token");
    EXPECT_EQ(Strings{"setAuthenticatorId(Token)"}, sessions[1]->calls);
}

// ---- USB redirection ----

// USB redirection with the stand-in for the kernel driver, nothing plugged in.
class UsbSettings : public SettingDomain
{
protected:
    void SetUp() override
    {
        SettingDomain::SetUp();
        REQUIRE_FAKE_USB_DRIVER();
        m_driver = std::make_unique<FakeUsb::FakeUsbDriver>();
        ASSERT_TRUE(UsbManager::Instance()->IsUsbSupported());
    }
    // The order is fixed: the base step still uses the sessions, destroyDirector then deletes them
    // with the director, and the driver goes last because taking the director down may still use
    // it.
    void TearDown() override
    {
        SettingDomain::TearDown();
        destroyDirector();
        m_driver.reset();
    }

    std::unique_ptr<FakeUsb::FakeUsbDriver> m_driver;
};

TEST_F(UsbSettings, choosing_another_session_moves_the_devices_there)
{
    REQUIRE_X_DISPLAY();
    set("Usb.ActiveSession", "0");
    make(2);
    m_director->getUsbActiveSessionHandler()->slotUiHandler(1);
    deliverPosted();
    EXPECT_EQ(Strings{"usbEnable(false)"}, sessions[0]->calls);
    EXPECT_EQ(Strings{"usbEnable(true)"}, sessions[1]->calls);
    EXPECT_EQ(1, setting("Usb.ActiveSession").slotGetValueAsInt());
    EXPECT_EQ("1", panel().shown("setActiveUsbSession"));

    // With redirection off the choice is stored and the old session let go.
    write("Usb.IsEnabled", "0");
    clear();
    m_director->getUsbActiveSessionHandler()->slotUiHandler(0);
    deliverPosted();
    EXPECT_EQ(0, setting("Usb.ActiveSession").slotGetValueAsInt());
    EXPECT_EQ(Strings{"usbEnable(false)"}, sessions[1]->calls);
    EXPECT_TRUE(sessions[0]->calls.empty());
}

TEST_F(UsbSettings, a_negative_session_is_logged_and_stored_as_the_first_without_a_second_notice)
{
    REQUIRE_X_DISPLAY();
    set("Usb.ActiveSession", "1");
    make(2);
    TestSupport::LogCapture errors(2);
    write("Usb.ActiveSession", "-2");
    deliverPosted();
    EXPECT_EQ(0, setting("Usb.ActiveSession").slotGetValueAsInt());
    EXPECT_TRUE(errors.contains(
        "ERROR - UsbActiveSessionHandler::updateProperty: invalid value specified: -2"));
    EXPECT_TRUE(errors.contains("ERROR -     using default value of 0"));
    // The sender box is refilled on a notification for this setting, so the number of such entries
    // counts notifications. Writing the corrected 0 must not cause a second one.
    EXPECT_EQ(1, int(panel().changes().filter("selectSenderCB items removed").size()))
        << "one notification only: " << panel().changes().join(' ').toStdString();
    EXPECT_EQ(Strings{"usbEnable(true)"}, sessions[0]->calls);
    EXPECT_EQ(Strings{"usbEnable(false)"}, sessions[1]->calls);
}

struct UsbModeCase
{
    DirectorFixture::Mode mode;
    int switched; // the session Usb.IsEnabled switches; -1 none
};

class UsbTargetByRunMode : public UsbSettings, public ::testing::WithParamInterface<UsbModeCase>
{
};

TEST_P(UsbTargetByRunMode, beyond_the_last_session)
{
    REQUIRE_X_DISPLAY();
    set("Usb.ActiveSession", "5");
    make(2, GetParam().mode, false);
    // The director is not active, so the handler is called directly with the value a notification
    // would bring. The stored 5 is out of range and the modes settle it differently: Directory
    // takes the last session, 1, Plain takes 0, and Embedded switches none.
    m_director->getUsbIsEnabledHandler()->propertyHandler(false);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(i == GetParam().switched ? Strings{"usbEnable(false)"} : Strings{},
                  sessions[i]->calls)
            << i;
}

INSTANTIATE_TEST_SUITE_P(Modes, UsbTargetByRunMode,
                         ::testing::Values(UsbModeCase{DirectorFixture::Mode::Directory, 1},
                                           UsbModeCase{DirectorFixture::Mode::Embedded, -1},
                                           UsbModeCase{DirectorFixture::Mode::Plain, 0}));

TEST_F(UsbSettings, controls_follow_the_session_count_and_lock_while_connected)
{
    REQUIRE_X_DISPLAY();
    make(1);
    write("Usb.ActiveSession.IsMutable", "0");
    write("Usb.ActiveSession.IsMutable", "1");
    EXPECT_EQ("false", panel().shown("enableActiveUsbSession")) << "one session: nothing to choose";
    sessions.push_back(new RecordingSession(1));
    m_director->activateSession(*sessions.back());
    // The flag is written again so that the handler counts the sessions anew: with two of them
    // there is a choice, and the same flag value now enables the box.
    write("Usb.ActiveSession.IsMutable", "0");
    write("Usb.ActiveSession.IsMutable", "1");
    EXPECT_EQ("true", panel().shown("enableActiveUsbSession"));

    sessions[0]->connected = true;
    write("Usb.IsMutable", "0");
    write("Usb.IsMutable", "1");
    EXPECT_EQ("false", panel().shown("enableUsbControls"));
}

// ---- views and windows ----

TEST_F(SettingDomain, ctrl_alt_end_mapping_follows_its_setting_in_every_view)
{
    REQUIRE_X_DISPLAY();
    // Sessions connected to senders of their own, whose keyboard and mouse
    // devices record what each view sends.
    Receiver::UIDirector& director = makeDirector(2);
    director.activate();
    const std::vector<TestPeer::TestSender*> senders = connectEach(director);
    std::vector<Receiver::DisplayView*> views;
    std::vector<std::unique_ptr<InputTest::SenderInput>> inputs;
    // senders, views and inputs are filled in the same order as the director's sessions, so one
    // index i names a session, its view and its sender. The first take empties the input record of
    // what connecting itself sent.
    for (std::size_t i = 0; i < senders.size(); ++i) {
        Receiver::IReceiverSession* session = director.getSessions()[i];
        views.push_back(director.getDisplayViewWindow(session->getId())->getDisplayView());
        inputs.push_back(std::make_unique<InputTest::SenderInput>(*senders[i], *session));
        inputs.back()->take();
    }
    // The End and Delete presses the sender got for Ctrl, Alt, End typed in view i.
    using Presses = std::pair<long, long>;
    // Types the modifiers before End and releases in the reverse order, as a person would. Returns
    // how many End and Delete presses the sender got: (1, 0) when End went through as typed, (0,
    // 1) when it was replaced by Delete.
    const auto ctrlAltEnd = [&](std::size_t i) {
        for (unsigned long key : {XK_Control_L, XK_Alt_L, XK_End})
            ViewTest::sendKey(*views[i], true, key);
        for (unsigned long key : {XK_End, XK_Alt_L, XK_Control_L})
            ViewTest::sendKey(*views[i], false, key);
        if (QWidget* grabber = QWidget::keyboardGrabber())
            grabber->releaseKeyboard();
        const std::vector<std::string> calls = inputs[i]->take(4);
        return Presses(std::count(calls.begin(), calls.end(), "handleKeyEvent down special 20 End"),
                       std::count(calls.begin(), calls.end(), "handleKeyEvent down special 30 Delete"));
    };
    // Writing 1 before 0 makes sure that the 0 is a real change and reaches the views, whatever
    // the setting was before.
    write("Hotkeys.IsSendCtrlAltEndAsCtrlAltDeleteEnabled", "1");
    write("Hotkeys.IsSendCtrlAltEndAsCtrlAltDeleteEnabled", "0");
    for (std::size_t i = 0; i < views.size(); ++i)
        EXPECT_EQ(Presses(1, 0), ctrlAltEnd(i)) << "view " << i;
    write("Hotkeys.IsSendCtrlAltEndAsCtrlAltDeleteEnabled", "1");
    for (std::size_t i = 0; i < views.size(); ++i)
        EXPECT_EQ(Presses(0, 1), ctrlAltEnd(i)) << "view " << i;
}

TEST_F(SettingDomain, window_switches_and_codec_controls_reach_every_window)
{
    REQUIRE_X_DISPLAY();
    make(2);
    std::vector<Receiver::DisplayViewWindow*> windows;
    for (RecordingSession* session : sessions)
        windows.push_back(m_director->getDisplayViewWindow(session->getId()));
    // All six settings are written before any window is looked at, so the loop also shows that
    // they do not undo one another. The controls are read window by window to catch a handler that
    // updates just the first.
    write("IsBordersEnabled", "0");
    write("IsSnapEnabled", "0");
    write("IsSnapEnabled.IsMutable", "0");
    write("ImageCodec.Quality", "37");
    write("ImageCodec.IsBoostEnabled", "0");
    write("ImageCodec.IsMutable", "0");
    for (Receiver::DisplayViewWindow* window : windows) {
        EXPECT_TRUE(window->isBorderlessWindow());
        EXPECT_FALSE(ViewTest::toolbarOf(*window)->snapPB->isChecked());
        EXPECT_FALSE(ViewTest::toolbarOf(*window)->snapPB->isEnabled());
        EXPECT_EQ(37, ViewTest::toolbarOf(*window)->imgQualitySlider->value());
        EXPECT_FALSE(ViewTest::toolbarOf(*window)->imgQualitySlider->isEnabled());
        EXPECT_FALSE(ViewTest::toolbarOf(*window)->enableBoostCheckbox->isChecked());
        EXPECT_FALSE(ViewTest::toolbarOf(*window)->enableBoostCheckbox->isEnabled());
    }
    write("IsBordersEnabled", "1");
    EXPECT_FALSE(windows[1]->isBorderlessWindow());

    // In Qt a child of a hidden window counts as not visible, so the window is shown first;
    // otherwise the last check would pass without the setting having done anything.
    windows[0]->show();
    windows[0]->showMenubar(true);
    ASSERT_TRUE(ViewTest::toolbarOf(*windows[0])->isVisible());
    write("IsMenubarEnabled", "0");
    EXPECT_FALSE(ViewTest::toolbarOf(*windows[0])->isVisible());
}

} // namespace
} // namespace DirectorTest
