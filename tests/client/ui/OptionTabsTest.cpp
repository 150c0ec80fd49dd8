// The login window's option area: opening and the tab buttons, the texts,
// the protocol choice by what is installed, timers, audio, full screen with
// borders and snapping, the Display tab's steps and policy mapping, saving to
// and loading from the personal file, and the seven receiver option lines.
#include "AppTestSupport.h"

#include "ConnectionGlobals.h"
#include "CxConfiguration.h"
#include "CxSessionSettings.h"
#include "ResolutionSteps.h"
#include "TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace {

using UiTest::AppFixture;

// Tests fill policy() and config() and install clients first and then call start(), because the
// tabs are built from what is there at that moment. To try other conditions a test calls
// endApplication(), changes them and starts again.
class OptionTabs : public AppFixture
{
protected:
    // Returned in box order, so a position in the list is the item number that the protocol tables
    // use.
    QStringList protocolItems()
    {
        QStringList items;
        for (int i = 0; i < form().comboBox_Other_Protocol->count(); ++i)
            items << form().comboBox_Other_Protocol->itemText(i);
        return items;
    }
    // The buttons that only switch pages. Save is left out because it behaves differently: it
    // stays checked after a press.
    std::vector<QPushButton*> tabButtons()
    {
        MorvikForm& f = form();
        return {f.pushButton_Options_Display, f.pushButton_Options_Audio, f.pushButton_Options_Keyboard,
                f.pushButton_Options_Devices,  f.pushButton_Options_Timers, f.pushButton_Options_Other};
    }
    // Gives an empty string when the file does not exist, which the tests use as proof that
    // nothing was written.
    std::string saved() { return TestSupport::readFile(configuration->home().path() + "/morvdc.tarnix"); }
    // The steps the Display tab offers, as a user finds them: the value label
    // at each position of the slider, which is then put back where it was.
    ResolutionStepList shownSteps()
    {
        MorvikForm& f = form();
        QSlider* slider = f.slider_Display_ScreenResolution;
        const int at = slider->value();
        ResolutionStepList steps;
        for (int i = slider->minimum(); i <= slider->maximum(); ++i) {
            slider->setValue(i);
            steps.push_back(f.textLabel_Display_ScreenResolution_Value->text().toStdString());
        }
        // Moving the slider updates the label and the size kept in the configuration, so setting
        // the old position again restores those as well. Callers can therefore compare the steps
        // first and check the current step afterwards.
        slider->setValue(at);
        return steps;
    }
};

TEST_F(OptionTabs, open_and_close_with_one_page_shown_and_no_tab_button_left_down)
{
    start();
    MorvikForm& f = form();
    f.show();
    QTest::mouseClick(f.pushButton_Options, Qt::LeftButton);
    // Minimum and maximum are equal, so the open window has a fixed height.
    EXPECT_EQ(f.minimumHeight(), 660);
    EXPECT_EQ(f.maximumHeight(), 660);
    EXPECT_TRUE(f.frame_ButtonBar->isVisible());
    EXPECT_TRUE(f.frame_Options_Display->isVisible());

    QTest::mouseClick(f.pushButton_Options_Timers, Qt::LeftButton);
    EXPECT_TRUE(f.frame_Options_Timers->isVisible());
    EXPECT_FALSE(f.frame_Options_Display->isVisible());
    // This includes the Timers button just clicked: the visible page, not a pressed button, shows
    // which tab is current.
    for (QPushButton* button : tabButtons())
        EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();

    QTest::mouseClick(f.pushButton_Options, Qt::LeftButton);
    EXPECT_EQ(f.maximumHeight(), 252);
    EXPECT_FALSE(f.frame_Options_Timers->isVisible());
    // Closing hides the page but does not forget it, so opening again brings back Timers and not
    // the Display page of the first opening.
    QTest::mouseClick(f.pushButton_Options, Qt::LeftButton);
    EXPECT_TRUE(f.frame_Options_Timers->isVisible()) << "the current tab survives";
}

TEST_F(OptionTabs, every_tab_gets_its_texts)
{
    start();
    MorvikForm& f = form();
    EXPECT_EQ(f.textLabel_Options_Display->text(), "Display");
    EXPECT_EQ(f.textLabel_Options_Save->text(), "Save");
    EXPECT_EQ(f.checkBox_Display_DisplayConnBar->text(), "Display the connection bar in full-screen mode");
    EXPECT_EQ(f.buttonGroup_Audio_Lumo->title(), "Ostrel Lumo");
    EXPECT_TRUE(f.buttonGroup_Audio_Lumo->font().italic());
    // Items count from 0, so this is the third quality.
    EXPECT_EQ(f.comboBox_Audio_Lumo_Quality->itemText(2), "High");
    EXPECT_EQ(f.comboBox_Display_ColorDepth->itemText(1), "16-bit (Medium)");
    EXPECT_EQ(f.radioButton_Keyboard_RemoteFullScreenOnly->text(), "On the remote computer in full-screen mode only");
    EXPECT_EQ(f.checkBox_Devices_SmartCards->text(), "Smart Cards");
    EXPECT_EQ(f.radioButton_Timers_Lumo_Custom->text(), "Use the following timeout values:");
    EXPECT_EQ(f.textLabel_Timers_Lumo_DialogTimeout_Seconds->text(), "seconds");
    EXPECT_EQ(f.textLabel_Other_Load->text(), "Load predefined settings:");
    EXPECT_EQ(f.checkBox_Other_ShowPublic->text(), "Show public roles");
    EXPECT_EQ(f.textLabel_Display_ScreenResolution_Value->font().pointSize(), 9);
}

struct ProtocolCase
{
    const char* name;
    bool rdesktop, receiver;
    QStringList items;
    bool enabled;
    // The test sets the box to item 0 before showing each record, so "unchanged" can be checked as
    // item 0. In the table, -1 marks a protocol value that has no item to go to.
    std::vector<std::pair<int, int>> shown; // Protocol -> current item (-1: unchanged from 0)
    std::vector<std::pair<int, int>> read;  // item -> Protocol
};

// OptionTabs is already a fixture, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ProtocolChoice : public OptionTabs, public ::testing::WithParamInterface<ProtocolCase>
{
};

TEST_P(ProtocolChoice, follows_what_is_installed)
{
    const ProtocolCase& c = GetParam();
    // Installed before start(), since the items are expected to be right as soon as the
    // application is up.
    if (c.rdesktop)
        installRdesktop("1.4.1");
    if (c.receiver)
        installReceiver();
    start();
    QComboBox* combo = form().comboBox_Other_Protocol;
    EXPECT_EQ(protocolItems(), c.items);
    EXPECT_EQ(combo->isEnabled(), c.enabled);
    for (const auto& shown : c.shown) {
        combo->setCurrentIndex(0);
        // A copy, so trying out protocol values does not change the application's own record.
        CxSessionSettings s = policy();
        s.Protocol = shown.first;
        app->ShowSettingsInOptionTabs(s);
        EXPECT_EQ(combo->currentIndex(), shown.second == -1 ? 0 : shown.second) << "Protocol " << shown.first;
    }
    for (const auto& read : c.read) {
        combo->setCurrentIndex(read.first);
        // Reading the tabs stores the protocol twice, in the record and in the global
        // g_SelectedProtocol, and the two must agree.
        app->ReadOptionTabs(policy());
        EXPECT_EQ(policy().Protocol, read.second) << "item " << read.first;
        EXPECT_EQ(g_SelectedProtocol.load(), read.second);
    }
}

// An item's number depends on what is installed, so it must not be taken for the protocol value.
// Ostrel Lumo is item 2 with both clients but item 1 with the receiver alone, and reads back as 3
// both times. Protocols 1 and 2 share the Microsoft item, which reads back as 1, so a 2 does not
// survive being shown and read.
INSTANTIATE_TEST_SUITE_P(
    Installed, ProtocolChoice,
    ::testing::Values(ProtocolCase{"nothing", false, false, {"Automatic"}, false, {{3, -1}}, {{0, 0}}},
                      ProtocolCase{"rdesktop_and_receiver", true, true,
                                   {"Automatic", "Microsoft Remote Desktop Protocol", "Ostrel Lumo"}, true,
                                   {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {7, -1}}, {{0, 0}, {1, 1}, {2, 3}}},
                      ProtocolCase{"receiver_only", false, true, {"Automatic", "Ostrel Lumo"}, true,
                                   {{0, 0}, {2, 0}, {3, 1}}, {{0, 0}, {1, 3}}},
                      ProtocolCase{"rdesktop_only", true, false, {"Automatic", "Microsoft Remote Desktop Protocol"}, true,
                                   {{1, 1}, {3, -1}}, {{1, 1}}}),
    AssignmentTest::CaseName());

// The two starts bracket the version limit: 1.3.0 is treated as if nothing were installed, while
// 1.4.0 is accepted and brings the experience defaults.
TEST_F(OptionTabs, an_old_rdesktop_counts_as_none_and_sets_no_experience_defaults)
{
    installRdesktop("1.3.0");
    start();
    EXPECT_FALSE(app->HasRdpClient());
    EXPECT_EQ(policy().Wallpaper, 0);

    endApplication();
    installRdesktop("1.4.0");
    // Set to the opposite of the expected default, so the 0 below proves that start() overwrites
    // the value.
    policy().ClearType = 1;
    start();
    EXPECT_TRUE(app->HasRdpClient());
    EXPECT_EQ(policy().Wallpaper, 1);
    EXPECT_EQ(policy().Themes, 1);
    EXPECT_EQ(policy().ClearType, 0);
}

TEST_F(OptionTabs, choosing_a_protocol_shows_the_record_again_with_its_enabling_rules)
{
    installRdesktop("1.4.1");
    installReceiver();
    start();
    MorvikForm& f = form();
    f.checkBox_Devices_DiskDrives->setChecked(true); // not read into the record
    f.comboBox_Other_Protocol->setCurrentIndex(1);
    // Qt emits textActivated only when the user picks an item, not for setCurrentIndex, so the
    // test emits it by hand.
    emit f.comboBox_Other_Protocol->textActivated("Microsoft Remote Desktop Protocol");
    EXPECT_EQ(policy().Protocol, 1);
    EXPECT_FALSE(f.checkBox_Devices_DiskDrives->isChecked()) << "unread changes are undone";
    // From here on the boxes are checked under protocol 1. What the Microsoft client can do is
    // enabled, and the Lumo options are disabled although the receiver is installed.
    EXPECT_TRUE(f.checkBox_Devices_DiskDrives->isEnabled());
    EXPECT_FALSE(f.checkBox_Devices_USB->isEnabled());
    EXPECT_FALSE(f.checkBox_Audio_Lumo_Stereo->isEnabled());
    EXPECT_FALSE(f.checkBox_Keyboard_Lumo_KeyRepeat->isEnabled());
    EXPECT_TRUE(f.radioButton_Keyboard_Local->isEnabled());
    EXPECT_FALSE(f.radioButton_Timers_Lumo_Custom->isEnabled());
    EXPECT_FALSE(f.checkBox_Display_Borders->isEnabled());
    EXPECT_TRUE(f.comboBox_Display_ColorDepth->isEnabled());
    EXPECT_TRUE(f.checkBox_Display_ShowThemes->isEnabled());
    EXPECT_TRUE(f.checkBox_Other_Reconnect->isEnabled());

    // The box's index is not moved this time, yet the protocol becomes 3: the text passed with the
    // signal decides. The enabling then flips, for example disk drives go off and USB comes on.
    emit f.comboBox_Other_Protocol->textActivated("Ostrel Lumo");
    EXPECT_EQ(policy().Protocol, 3);
    EXPECT_FALSE(f.checkBox_Devices_DiskDrives->isEnabled());
    EXPECT_TRUE(f.checkBox_Devices_USB->isEnabled());
    EXPECT_TRUE(f.checkBox_Audio_Lumo_Stereo->isEnabled());
    EXPECT_FALSE(f.radioButton_Keyboard_Local->isEnabled());
    EXPECT_FALSE(f.checkBox_Other_Reconnect->isEnabled());
    EXPECT_FALSE(f.comboBox_Display_ColorDepth->isEnabled());
    EXPECT_TRUE(f.checkBox_Display_MatchClientDisplays->isEnabled());
    for (QCheckBox* never : {f.checkBox_Devices_Printers, f.checkBox_Devices_SmartCards, f.checkBox_Devices_SerialPorts,
                             f.checkBox_Display_DisplayConnBar, f.checkBox_Display_EnableFontSmoothing})
        EXPECT_FALSE(never->isEnabled()) << never->objectName().toStdString();

    // The receiver's presence is probed each time.
    removeReceiver();
    // The record still says protocol 3, so the receiver's absence alone is what disables the box.
    app->ShowSettingsInOptionTabs(policy());
    EXPECT_FALSE(f.checkBox_Audio_Lumo_Stereo->isEnabled());
}

TEST_F(OptionTabs, timers_show_default_or_rounded_seconds_and_read_back_milliseconds)
{
    installReceiver();
    start();
    MorvikForm& f = form();
    EXPECT_TRUE(f.radioButton_Timers_Lumo_Default->isChecked());
    EXPECT_EQ(f.spinBox_Timers_Lumo_ErrorTimeout->value(), 0);
    EXPECT_FALSE(f.spinBox_Timers_Lumo_ErrorTimeout->isEnabled());

    // Custom enables the seconds boxes and their labels but fills in no values. The boxes still
    // hold 0, so the record gets the override flag with timeouts of 0.
    QTest::mouseClick(f.radioButton_Timers_Lumo_Custom, Qt::LeftButton);
    EXPECT_TRUE(f.spinBox_Timers_Lumo_DialogTimeout->isEnabled());
    EXPECT_TRUE(f.textLabel_Timers_Lumo_WarningTimeout_Seconds->isEnabled());
    app->ReadOptionTabs(policy());
    EXPECT_EQ(policy().TimersGroupOverride, 1);
    EXPECT_EQ(policy().LumoErrorTimeout, 0);
    EXPECT_EQ(policy().LumoDialogTimeout, 0);

    CxSessionSettings s = policy();
    // Milliseconds are rounded to the nearest second with halves going up: 1499 shows as 1, 1500
    // as 2 and 15000 as 15.
    s.LumoErrorTimeout = 1499;
    s.LumoWarningTimeout = 1500;
    s.LumoDialogTimeout = 15000;
    app->ShowSettingsInOptionTabs(s);
    EXPECT_EQ(f.spinBox_Timers_Lumo_ErrorTimeout->value(), 1);
    EXPECT_EQ(f.spinBox_Timers_Lumo_WarningTimeout->value(), 2);
    EXPECT_EQ(f.spinBox_Timers_Lumo_DialogTimeout->value(), 15);

    // With Default chosen the numbers in the boxes are ignored. They still stood at 1, 2 and 15,
    // but the record gets the fixed 30000, 2000 and 15000 milliseconds.
    QTest::mouseClick(f.radioButton_Timers_Lumo_Default, Qt::LeftButton);
    app->ReadOptionTabs(policy());
    EXPECT_EQ(policy().TimersGroupOverride, 0);
    EXPECT_EQ(policy().LumoErrorTimeout, 30000);
    EXPECT_EQ(policy().LumoWarningTimeout, 2000);
    EXPECT_EQ(policy().LumoDialogTimeout, 15000);
}

TEST_F(OptionTabs, audio_keyboard_and_devices_show_and_read_the_record)
{
    installReceiver();
    policy().Mute = 1;
    // The record counts qualities from 1 and the box from 0: 3 shows as item 2, "High", and item 0
    // reads back as 1 further down.
    policy().SoundQuality = 3;
    policy().Keys = 0;
    policy().MapClipboard = 0;
    policy().MapUSB = 1;
    start();
    MorvikForm& f = form();
    EXPECT_TRUE(f.checkBox_Audio_Mute->isChecked());
    EXPECT_TRUE(f.buttonGroup_Audio_Lumo->isEnabled()) << "only clicking Mute switches the group";
    EXPECT_EQ(f.comboBox_Audio_Lumo_Quality->currentText(), "High");
    EXPECT_TRUE(f.radioButton_Keyboard_Local->isChecked());
    EXPECT_TRUE(f.checkBox_Devices_USB->isChecked());
    // Mute was checked at the start, so the first click clears it and leaves the group enabled.
    // The second sets it again and disables the group, which is why Mute reads back as 1 at the
    // end.
    f.checkBox_Audio_Mute->click();
    EXPECT_TRUE(f.buttonGroup_Audio_Lumo->isEnabled());
    f.checkBox_Audio_Mute->click();
    EXPECT_FALSE(f.buttonGroup_Audio_Lumo->isEnabled());

    CxSessionSettings odd = policy();
    // Neither value has a widget to match. Showing them must leave the previous choice standing,
    // and not fall back to a first item.
    odd.SoundQuality = 9;
    odd.Keys = 5;
    app->ShowSettingsInOptionTabs(odd);
    EXPECT_EQ(f.comboBox_Audio_Lumo_Quality->currentText(), "High") << "out of range: unchanged";
    EXPECT_TRUE(f.radioButton_Keyboard_Local->isChecked());

    f.radioButton_Keyboard_RemoteFullScreenOnly->setChecked(true);
    f.comboBox_Audio_Lumo_Quality->setCurrentIndex(0);
    f.checkBox_Devices_Clipboard->setChecked(true);
    f.checkBox_Other_ShowPublic->setChecked(true);
    app->ReadOptionTabs(policy());
    EXPECT_EQ(policy().Keys, 2);
    EXPECT_EQ(policy().SoundQuality, 1);
    EXPECT_EQ(policy().Mute, 1);
    EXPECT_EQ(policy().MapClipboard, 1);
    // Unlike the other boxes read here, this one ends up in the configuration and not in the
    // session record.
    EXPECT_TRUE(config().EnablePublicRoles);
}

TEST_F(OptionTabs, full_screen_keeps_the_borders_and_snap_choices_until_it_is_switched_off)
{
    installReceiver();
    policy().FullScreen = 0;
    policy().BordersEnabled = 1;
    policy().WindowSnapEnabled = 0;
    start();
    MorvikForm& f = form();
    f.show();
    QTest::mouseClick(f.pushButton_Options, Qt::LeftButton);
    EXPECT_TRUE(f.checkBox_Display_Borders->isChecked());
    // Snapping is off in the record and switched on by a click, so its return after full screen
    // shows that a choice made in the window is kept, not just the value it opened with.
    QTest::mouseClick(f.checkBox_Display_Snapping, Qt::LeftButton);
    EXPECT_TRUE(f.checkBox_Display_Snapping->isChecked());

    QTest::mouseClick(f.checkBox_Display_FullScreen, Qt::LeftButton);
    EXPECT_FALSE(f.checkBox_Display_Borders->isChecked());
    EXPECT_FALSE(f.checkBox_Display_Borders->isEnabled());
    EXPECT_FALSE(f.slider_Display_ScreenResolution->isEnabled());
    EXPECT_TRUE(f.checkBox_Display_EnableSpanning->isEnabled());
    // The click writes to the record and the configuration at once; ReadOptionTabs is not needed
    // for this box.
    EXPECT_EQ(policy().FullScreen, 1);
    EXPECT_TRUE(config().m_UiFullScreen);

    // Leaving full screen brings both boxes back from the remembered choices, although they were
    // cleared while it was on.
    QTest::mouseClick(f.checkBox_Display_FullScreen, Qt::LeftButton);
    EXPECT_TRUE(f.checkBox_Display_Borders->isChecked());
    EXPECT_TRUE(f.checkBox_Display_Snapping->isChecked());
    EXPECT_FALSE(f.checkBox_Display_EnableSpanning->isChecked());
    EXPECT_EQ(policy().FullScreen, 0);
}

TEST_F(OptionTabs, display_tab_maps_the_policy_size_and_depth_onto_the_built_in_steps)
{
    installReceiver();
    // No built-in step is 1000x700. The slider then stands at the first step, 640x480, and the
    // mismatch is logged.
    policy().Width = 1000;
    policy().Height = 700;
    policy().ColorDepth = 8;
    // A quality of -1 shows as 65, and reading the tabs then stores that 65 in the record.
    policy().ImageQuality = -1;
    start();
    MorvikForm& f = form();
    EXPECT_EQ(shownSteps(), BuiltInResolutionSteps());
    // The last position, which with counting from 0 makes eleven steps.
    EXPECT_EQ(f.slider_Display_ScreenResolution->maximum(), 10);
    EXPECT_EQ(f.textLabel_Display_ScreenResolution_Value->text(), "640x480");
    EXPECT_TRUE(UiTest::LogContains("Unable to map 1000x700 policy setting to resolution"));
    EXPECT_TRUE(UiTest::LogContains("MorvikApplication::acceptResolutionStep() -- Accepted resolution 1920x1200"));
    EXPECT_EQ(f.comboBox_Display_ColorDepth->currentText(), "8-bit (Low)");
    EXPECT_EQ(f.spinBox_Display_ImageQuality->value(), 65);

    // Moving the slider changes the label and the configuration's size straight away. The record's
    // width is checked only after ReadOptionTabs has run.
    f.slider_Display_ScreenResolution->setValue(5);
    EXPECT_EQ(f.textLabel_Display_ScreenResolution_Value->text(), "1280x1024");
    EXPECT_EQ(config().m_UiWidth, 1280);
    EXPECT_EQ(config().m_UiHeight, 1024);
    // Depths go by item: 8 showed as item 0, and item 2 reads back as 24.
    f.comboBox_Display_ColorDepth->setCurrentIndex(2);
    app->ReadOptionTabs(policy());
    EXPECT_EQ(policy().Width, 1280);
    EXPECT_EQ(policy().ColorDepth, 24);
    EXPECT_EQ(policy().ImageQuality, 65);
    EXPECT_EQ(config().Resolutions, shownSteps()) << "a later save writes the steps in use";
}

TEST_F(OptionTabs, display_tab_keeps_configured_steps_sorted_and_finds_them_by_substring)
{
    // Of four entries two remain: "bad" is not numeric and the second 1280x1024 is a duplicate.
    // The capital X is turned into a small one, and the list is sorted by size.
    config().Resolutions = {"1280x1024", "280X1024", "bad", "1280x1024"};
    policy().Width = 1280;
    policy().Height = 1024;
    start();
    EXPECT_EQ(shownSteps(), (ResolutionStepList{"280x1024", "1280x1024"}));
    EXPECT_TRUE(UiTest::LogContains("Rejected resolution bad [Non-numeric value found]"));
    EXPECT_TRUE(UiTest::LogContains("Rejected resolution 1280x1024 [Duplicate Resolution]"));
    // The policy asks for 1280x1024, but "280x1024" is contained in that text and comes first in
    // the list, so the search stops there.
    EXPECT_EQ(form().textLabel_Display_ScreenResolution_Value->text(), "280x1024");

    endApplication();
    // A zero size and a text without numbers are both refused. That leaves the list empty, which
    // is when the built-in steps are used.
    config().Resolutions = {"0x0", "x"};
    start();
    EXPECT_EQ(shownSteps(), BuiltInResolutionSteps()) << "nothing valid configured: the built-in steps";
}

TEST_F(OptionTabs, receiver_option_lines_follow_the_boxes_even_when_disabled)
{
    installReceiver();
    start();
    MorvikForm& f = form();
    for (QCheckBox* box : {f.checkBox_Display_Borders, f.checkBox_Display_Snapping, f.checkBox_Audio_Lumo_FollowFocus,
                           f.checkBox_Audio_Lumo_MicrophoneEnabled, f.checkBox_Keyboard_Lumo_KeyRepeat,
                           f.checkBox_Devices_USB, f.checkBox_Display_MatchClientDisplays}) {
        // Checked and then disabled, to show that the lines depend on the check mark alone and not
        // on whether the user could change it.
        box->setChecked(true);
        box->setEnabled(false);
    }
    f.checkBox_Display_FullScreen->setChecked(false);
    // The order is part of the result: the checks below pick lines by position, with borders at 0,
    // snapping at 1, focus at 2 and USB at 5.
    EXPECT_EQ(app->GetReceiverOptionLines(),
              (std::vector<std::string>{"Tralvic.IsBordersEnabled=1", "Tralvic.IsSnapEnabled=1",
                                        "Tralvic.Audio.IsFollowsFocusEnabled=1",
                                        "Tralvic.Audio.IsRemoteMicrophoneEnabled=1",
                                        "Tralvic.Hotkeys.IsKeyRepeatEnabled=1", "Tralvic.Usb.IsEnabled=1",
                                        "Tralvic.IsMatchReceiverPhysicalDisplaysEnabled=1"}));
    // Full screen turns the first two lines to 0. The USB line follows its own box, and the focus
    // line keeps its 1.
    f.checkBox_Display_FullScreen->setChecked(true);
    f.checkBox_Devices_USB->setChecked(false);
    const std::vector<std::string> lines = app->GetReceiverOptionLines();
    EXPECT_EQ(lines[0], "Tralvic.IsBordersEnabled=0");
    EXPECT_EQ(lines[1], "Tralvic.IsSnapEnabled=0");
    EXPECT_EQ(lines[2], "Tralvic.Audio.IsFollowsFocusEnabled=1");
    EXPECT_EQ(lines[5], "Tralvic.Usb.IsEnabled=0");
}

// Presses the Save tab button and reports the warning box it brings, if any.
std::string pressSave(MorvikForm& f)
{
    std::string text;
    // Set up before the click, so that it is already waiting when the box opens.
    UiTest::WhenShown confirm([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return false;
        text = (box->windowTitle() + " | " + box->text()).toStdString();
        UiTest::ClickOk(box);
        return true;
    });
    QTest::mouseClick(f.pushButton_Options_Save, Qt::LeftButton);
    // Waits up to a second, because the absence of a box is a valid outcome. An empty result
    // therefore means that no message box was answered in that time.
    UiTest::WaitFor([&] { return confirm.done(); }, 1000);
    return text;
}

TEST_F(OptionTabs, save_writes_the_personal_file_with_its_saved_policy)
{
    // The first gateway differs from the server chosen below only in its capitals, to test that
    // the comparison ignores case and the configured spelling is kept.
    config().Gateways = {"https://ONE.example", "https://two.example"};
    config().DefaultPolicy = "Local Area Network";
    start();
    MorvikForm& f = form();
    f.comboBox_TarnixServer->setCurrentText("https://one.example");
    f.lineEdit_UserName->setText("jdoe");
    // Position 1 is 800x600, which is where the Width=800 in the saved policy comes from.
    f.slider_Display_ScreenResolution->setValue(1);

    const std::string path = configuration->home().path() + "/morvdc.tarnix";
    EXPECT_EQ(pressSave(f), "Ostrel Tarnix Client - Warning | Tarnix Client Settings were saved to " + path);
    const std::string file = saved();
    EXPECT_NE(file.find("[morvdc]\n"), std::string::npos);
    EXPECT_NE(file.find("DefaultPolicy=Saved settings\n"), std::string::npos);
    EXPECT_NE(file.find("DefaultUsername=jdoe\n"), std::string::npos);
    // The value is the name of a section further down that holds the steps themselves, one on each
    // line.
    EXPECT_NE(file.find("Resolutions=ResolutionSteps\n"), std::string::npos);
    EXPECT_NE(file.find("[Gateways]\nhttps://ONE.example\nhttps://two.example\n"), std::string::npos)
        << "the chosen server equals the first gateway but for case: not written twice\n" << file;
    EXPECT_NE(file.find("[Policies]\nSaved settings\n"), std::string::npos);
    EXPECT_NE(file.find("[Saved settings]\nOverride=1\n"), std::string::npos);
    EXPECT_NE(file.find("Width=800\n"), std::string::npos);
    EXPECT_NE(file.find("[ResolutionSteps]\n640x480\n800x600\n"), std::string::npos);
    EXPECT_FALSE(f.pushButton_Options_Save->isDown());
    // The button is a toggle and stays checked after saving, so the next press only releases it.
    EXPECT_TRUE(f.pushButton_Options_Save->isChecked());

    // The next press toggles it off without saving; the one after saves again.
    std::remove(path.c_str());
    // The file was removed first, so an empty result proves that this press wrote nothing.
    EXPECT_EQ(pressSave(f), "");
    EXPECT_EQ(saved(), "");
    EXPECT_NE(pressSave(f), "");
    EXPECT_NE(saved(), "");

    // The next start reads that policy.
    AssignmentTest::TestConfiguration again;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // CxConfiguration reads it on the next line.
    std::ofstream(again.home().path() + "/morvdc.tarnix") << file;
    CxConfiguration reread('f');
    EXPECT_EQ(reread.DefaultPolicy, "Saved settings");
    EXPECT_EQ(reread.m_SessionSettings.Width, 800);
}

TEST_F(OptionTabs, save_without_a_writable_home_writes_nothing_and_says_nothing)
{
    start();
    // Copied into a string, because the pointer from getenv may become invalid once setenv changes
    // the variable.
    const std::string saveHome = getenv("HOME");
    // Homes nobody may write below: a read-only folder, which root (as the
    // tests run in CI) writes to all the same, and a file where the folder
    // should be, which stops root too.
    const std::string readOnly = saveHome + "/read-only";
    mkdir(readOnly.c_str(), 0555);
    const std::string notAFolder = saveHome + "/not-a-folder";
    std::ofstream(notAFolder) << "kept";
    for (const std::string& home : {readOnly, notAFolder}) {
        // Access is tested and not the user's identity, so the case is skipped wherever the folder
        // turns out to be writable. The file in place of a folder is tried regardless.
        if (home == readOnly && access(home.c_str(), W_OK) == 0)
            continue; // root
        setenv("HOME", home.c_str(), 1);
        EXPECT_EQ(pressSave(form()), "") << home;
        // HOME is put back before the second click, so the changed value covers only the press
        // under test.
        setenv("HOME", saveHome.c_str(), 1);
        // The failed press toggled the button all the same. Without this click the next press
        // would merely release it, and the test would pass without trying to save.
        QTest::mouseClick(form().pushButton_Options_Save, Qt::LeftButton); // toggle off
    }
    EXPECT_FALSE(TestSupport::fileExists(readOnly + "/morvdc.tarnix"));
    EXPECT_EQ(TestSupport::readFile(notAFolder), "kept");
    EXPECT_EQ(saved(), "");

    unsetenv("HOME");
    EXPECT_EQ(pressSave(form()), "");
    // The environment belongs to the whole process, so HOME must be restored for the check below
    // and for later tests.
    setenv("HOME", saveHome.c_str(), 1);
    EXPECT_EQ(saved(), "");
    EXPECT_TRUE(UiTest::LogContains("HOME is not set"));
}

TEST_F(OptionTabs, loading_a_predefined_policy_reads_it_from_the_personal_file)
{
    installRdesktop("1.4.1");
    installReceiver();
    // Each policy sets only a few keys, so the checks below can tell loaded values from those that
    // were there before. "Missing" is offered in the list but has no section in the file.
    std::ofstream(configuration->home().path() + "/morvdc.tarnix")
        << "[morvdc]\nPolicies=Policies\n\n[Policies]\nDialup/Modem\nKiosk\n\n"
           "[Dialup/Modem]\nMute=1\nWidth=1024\nHeight=768\n\n[Kiosk]\nMapUSB=1\nBordersEnabled=0\n";
    config().Policies = {"Dialup/Modem", "Kiosk", "Missing"};
    config().DefaultPolicy = "Kiosk";
    policy().BordersEnabled = 1;
    policy().FullScreen = 0;
    start();
    MorvikForm& f = form();
    EXPECT_EQ(f.comboBox_Other_Load->count(), 3);
    EXPECT_EQ(f.comboBox_Other_Load->currentText(), "Kiosk");

    // Emitted by hand, as setting the box from code would not send this signal.
    emit f.comboBox_Other_Load->textActivated("Dialup/Modem");
    EXPECT_TRUE(f.checkBox_Audio_Mute->isChecked());
    EXPECT_EQ(f.textLabel_Display_ScreenResolution_Value->text(), "1024x768");
    EXPECT_FALSE(f.comboBox_Other_Protocol->isEnabled());
    EXPECT_TRUE(f.checkBox_Other_Reconnect->isEnabled()) << "re-shown: enabled unless the protocol is 3";
    // The loaded section says nothing about borders, and the box still shows the 1 set before the
    // start.
    EXPECT_TRUE(f.checkBox_Display_Borders->isChecked());

    emit f.comboBox_Other_Load->textActivated("Kiosk");
    EXPECT_TRUE(f.checkBox_Devices_USB->isChecked());
    EXPECT_FALSE(f.checkBox_Display_Borders->isChecked()) << "the loaded policy's borders apply again";
    EXPECT_FALSE(f.comboBox_Other_Protocol->isEnabled()) << "other names leave the protocol box";

    // A copy, since policy() gives access to the live record and would otherwise be compared with
    // itself.
    const CxSessionSettings before = policy();
    // A name without a section must not disturb the settings; the width stands in for them here.
    emit f.comboBox_Other_Load->textActivated("Missing");
    EXPECT_EQ(policy().Width, before.Width);
}

} // namespace
