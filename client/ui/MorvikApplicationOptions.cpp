// The option area of the login window: its opening and closing, the tab
// buttons, the texts of every tab, and the Audio, Keyboard, Devices, Timers
// and Other tabs with their enabling rules and the protocol choice.

#include "MorvikApplication.h"

#include "ConnectionGlobals.h"
#include "CxConfiguration.h"
#include "CxLumoClient.h"
#include "CxSessionSettings.h"
#include "MorvikCustomEventQueue.h"
#include "MorvikForm.h"
#include "MorvikTopLineWidget.h"
#include "OptionButtons.h"
#include "SessionProtocols.h"
#include "StringUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxLumoClient;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace ostrel_dovra_morvik {

namespace {

// These three labels fill the protocol box in BuildOtherTab, and the handlers compare the chosen
// text with them, so a label must change here and not at one of its uses.
const char* const Automatic = "Automatic";
const char* const RdpProtocol = "Microsoft Remote Desktop Protocol";
const char* const LumoProtocol = "Ostrel Lumo";

// Both 1 and 2 count as the remote desktop protocol, but the tabs write back only 1: a stored 2 is
// shown as the same entry and becomes 1 on the next ReadOtherSettings.
bool isRdpProtocol(int protocol)
{
    return protocol == 1 || protocol == 2;
}

} // namespace

// The search runs anew on each call and the path found is dropped. The Show methods that need the
// answer more than once therefore keep it in a local.
bool MorvikApplication::IsReceiverInstalled() const
{
    CxLumoClient probe;
    std::string path;
    return probe.LocateLumoClient(path);
}

// Changes only the stored settings. The check boxes follow when the settings are next shown in the
// tabs.
void MorvikApplication::SetRdpVersionDefaults()
{
    CxSessionSettings& s = m_configuration->m_SessionSettings;
    // Version 1.4.0 itself already counts, so it gives 1 for wallpaper, full drag, animation and
    // themes; an older one gives 0. The options in the two lines below are switched off for
    // either.
    const int experience = IsVersionAtLeast(m_rdpClientVersion, "1.4.0") ? 1 : 0;
    s.Wallpaper = s.FullDrag = s.Animation = s.Themes = experience;
    s.Autosize = s.ComposedUI = s.ClearType = 0;
    s.MapPrinters = s.MapPorts = s.MapSmartcards = 0;
}

// Works as a toggle: m_optionsVisible tells which way to go, and m_currentOptionsTab survives the
// closing, so reopening brings back the page that was last selected.
void MorvikApplication::onOptionsButtonClicked()
{
    if (!m_mainForm)
        return;
    int height = 0;
    if (m_optionsVisible) {
        m_mainForm->frame_ButtonBar->hide();
        HideOptionPages();
        m_optionsVisible = false;
        height = 252;
    } else {
        m_mainForm->frame_ButtonBar->show();
        if (m_currentOptionsTab != QLatin1String("Save"))
            ShowCurrentOptionPage();
        m_optionsVisible = true;
        height = 660;
    }
    // Minimum and maximum get the same value, which pins the window at 252 pixels when closed and
    // 660 when open, so the user cannot drag it to a height between them.
    m_mainForm->setMinimumHeight(height);
    m_mainForm->setMaximumHeight(height);
}

// The name must be stored before the last call, because ShowCurrentOptionPage takes the page from
// m_currentOptionsTab. Hiding comes first since showing a page does not hide the others.
void MorvikApplication::SelectOptionTab(const QString& name)
{
    m_currentOptionsTab = name;
    HideOptionPages();
    ShowCurrentOptionPage();
}

// Pairs each page with its tab button, so a new tab needs an entry here as well as in
// ShowCurrentOptionPage; without one its page would stay on top of the next.
void MorvikApplication::HideOptionPages()
{
    MorvikForm* f = m_mainForm;
    const std::pair<QFrame*, QPushButton*> pages[] = {
        {f->frame_Options_Display, f->pushButton_Options_Display}, {f->frame_Options_Audio, f->pushButton_Options_Audio},
        {f->frame_Options_Keyboard, f->pushButton_Options_Keyboard},
        {f->frame_Options_Devices, f->pushButton_Options_Devices}, {f->frame_Options_Timers, f->pushButton_Options_Timers},
        {f->frame_Options_Other, f->pushButton_Options_Other}};
    for (const auto& page : pages) {
        page.first->hide();
        // Qt reports a button that loses its check as toggled with false. The tab handlers ignore
        // that value, so this loop cannot lead back into SelectOptionTab.
        page.second->setChecked(false);
    }
}

// Looks the page up by the stored tab name. A name that is not in the table shows nothing, and
// pages already visible are left alone, so callers have to start from hidden pages.
void MorvikApplication::ShowCurrentOptionPage()
{
    MorvikForm* f = m_mainForm;
    const std::pair<const char*, QFrame*> pages[] = {{"Display", f->frame_Options_Display},
                                                     {"Audio", f->frame_Options_Audio},
                                                     {"Keyboard", f->frame_Options_Keyboard},
                                                     {"Devices", f->frame_Options_Devices},
                                                     {"Timers", f->frame_Options_Timers},
                                                     {"Other", f->frame_Options_Other}};
    for (const auto& page : pages)
        if (m_currentOptionsTab == QLatin1String(page.first))
            page.second->show();
}

void MorvikApplication::onOptionsTabDisplayToggled(bool on)
{
    // Only the change to checked selects a page. Reacting to the release too would select this
    // page again while HideOptionPages is unchecking the buttons for another one. The other tab
    // handlers follow the same rule.
    if (on)
        SelectOptionTab(QStringLiteral("Display"));
}

void MorvikApplication::onOptionsTabAudioToggled(bool on)
{
    if (on)
        SelectOptionTab(QStringLiteral("Audio"));
}

void MorvikApplication::onOptionsTabKeyboardToggled(bool on)
{
    if (on)
        SelectOptionTab(QStringLiteral("Keyboard"));
}

void MorvikApplication::onOptionsTabDevicesToggled(bool on)
{
    if (on)
        SelectOptionTab(QStringLiteral("Devices"));
}

void MorvikApplication::onOptionsTabTimersToggled(bool on)
{
    if (on)
        SelectOptionTab(QStringLiteral("Timers"));
}

void MorvikApplication::onOptionsTabOtherToggled(bool on)
{
    if (on)
        SelectOptionTab(QStringLiteral("Other"));
}

// Meant to run once per form: the builders append to the combo boxes, so a second run would double
// their entries. The values come later through FillOptionControls, which needs the filled boxes to
// select from.
void MorvikApplication::BuildWindowTexts()
{
    // Has to come first, as the builders below use m_mainForm without testing it.
    SetupMainWindow();
    m_topLineWidget = new MorvikTopLineWidget(this, m_configuration, m_eventQueue, nullptr, nullptr, Qt::WindowFlags());
    m_topLineWidget->show();
    BuildDisplayTab();
    BuildAudioTab();
    BuildKeyboardTab();
    BuildDevicesTab();
    BuildTimersTab();
    BuildOtherTab();
    BuildSaveTab();
}

// Sets only captions, fonts and the color depth choices; no stored setting is read here.
void MorvikApplication::BuildDisplayTab()
{
    MorvikForm* f = m_mainForm;
    SetFont(f->textLabel_Options_Display, QStringLiteral("Display"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->textLabel_Display_ScreenResolution, QStringLiteral("Screen Resolution:"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->textLabel_Display_ScreenResolution_Value, QString(), 9, FONT_PLAIN, FONT_ITALIC);
    SetFont(f->checkBox_Display_FullScreen, QStringLiteral("Full screen"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Display_EnableSpanning, QStringLiteral("Enable spanning"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Display_MatchClientDisplays, QStringLiteral("Match client displays"), 9, FONT_PLAIN,
            FONT_PLAIN);
    SetFont(f->checkBox_Display_Borders, QStringLiteral("Borders"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Display_Snapping, QStringLiteral("Snap to edge"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->textLabel_Display_ColorDepth, QStringLiteral("Color depth:"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->comboBox_Display_ColorDepth, 9, FONT_PLAIN, FONT_PLAIN);
    f->comboBox_Display_ColorDepth->addItems(
        {QStringLiteral("8-bit (Low)"), QStringLiteral("16-bit (Medium)"), QStringLiteral("24-bit (High)")});
    SetFont(f->textLabel_Display_ImageQuality, QStringLiteral("Image Quality:"), 9, FONT_PLAIN, FONT_PLAIN);
    // The cast hands the spin box over as a plain QWidget, which decides the SetFont overload that
    // is used. The timer spin boxes do the same.
    SetFont(static_cast<QWidget*>(f->spinBox_Display_ImageQuality), 9, FONT_PLAIN, FONT_PLAIN);
    const std::pair<QCheckBox*, const char*> experience[] = {
        {f->checkBox_Display_DisplayConnBar, "Display the connection bar in full-screen mode"},
        {f->checkBox_Display_ShowDesktopBackground, "Show desktop background"},
        {f->checkBox_Display_ShowWindowContents, "Show window contents while dragging"},
        {f->checkBox_Display_ShowAnimations, "Show window and menu animation"},
        {f->checkBox_Display_ShowThemes, "Show themes"},
        {f->checkBox_Display_CacheBitmaps, "Cache bitmaps"},
        {f->checkBox_Display_EnableAutosizing, "Enable autosizing of windowed sessions"},
        {f->checkBox_Display_EnableComposedDesktop, "Enable desktop composition"},
        {f->checkBox_Display_EnableFontSmoothing, "Enable font smoothing"}};
    for (const auto& box : experience)
        SetFont(box.first, QString::fromLatin1(box.second), 9, FONT_PLAIN, FONT_PLAIN);
    // Each page starts hidden, so that opening the option area shows just the one that
    // ShowCurrentOptionPage picks.
    f->frame_Options_Display->hide();
}

// Gives the audio controls their texts; whether they can be used is decided in ShowAudioSettings,
// as it depends on the installed clients and the protocol.
void MorvikApplication::BuildAudioTab()
{
    MorvikForm* f = m_mainForm;
    SetFont(f->textLabel_Options_Audio, QStringLiteral("Audio"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Audio_Mute, QStringLiteral("Mute Audio"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->buttonGroup_Audio_Lumo, QStringLiteral("Ostrel Lumo"), 9, FONT_PLAIN, FONT_ITALIC);
    SetFont(f->textLabel_Audio_Lumo_Quality, QStringLiteral("Audio quality:"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->comboBox_Audio_Lumo_Quality, 9, FONT_PLAIN, FONT_PLAIN);
    // The order is part of the stored format: SoundQuality is the position plus one, so Low is 1,
    // Medium 2 and High 3. Reordering would change the meaning of saved settings.
    f->comboBox_Audio_Lumo_Quality->addItems({QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
    SetFont(f->checkBox_Audio_Lumo_Stereo, QStringLiteral("Stereo sound"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Audio_Lumo_FollowFocus, QStringLiteral("Enable sound for active session only"), 9,
            FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Audio_Lumo_MicrophoneEnabled, QStringLiteral("Enable Microphone"), 9, FONT_PLAIN, FONT_PLAIN);
    f->frame_Options_Audio->hide();
}

// The three radio buttons stand for one number, Keys; ShowKeyboardSettings and
// ReadKeyboardSettings hold the two directions of that mapping and must be kept in step.
void MorvikApplication::BuildKeyboardTab()
{
    MorvikForm* f = m_mainForm;
    SetFont(f->textLabel_Options_Keyboard, QStringLiteral("Keyboard"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->textLabel_Keyboard_SpecialCombinations,
            QStringLiteral("Special Windows key combinations should be handled"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->radioButton_Keyboard_RemoteFullScreenOnly,
            QStringLiteral("On the remote computer in full-screen mode only"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->radioButton_Keyboard_Local, QStringLiteral("On the local computer"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->radioButton_Keyboard_Remote, QStringLiteral("On the remote computer"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->buttonGroup_Keyboard_Lumo, QStringLiteral("Ostrel Lumo"), 9, FONT_PLAIN, FONT_ITALIC);
    SetFont(f->checkBox_Keyboard_Lumo_KeyRepeat, QStringLiteral("Enable key repeat"), 9, FONT_PLAIN, FONT_PLAIN);
    f->frame_Options_Keyboard->hide();
}

// All six device boxes get a text, although ShowDeviceSettings leaves some of them permanently
// disabled.
void MorvikApplication::BuildDevicesTab()
{
    MorvikForm* f = m_mainForm;
    SetFont(f->textLabel_Options_Devices, QStringLiteral("Devices"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->textLabel_Devices_Available, QStringLiteral("Make the following devices on this machine available"),
            9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Devices_DiskDrives, QStringLiteral("Disk drives"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Devices_Printers, QStringLiteral("Printers"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Devices_SmartCards, QStringLiteral("Smart Cards"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Devices_SerialPorts, QStringLiteral("Serial Ports"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Devices_USB, QStringLiteral("USB Devices"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Devices_Clipboard, QStringLiteral("Clipboard"), 9, FONT_PLAIN, FONT_PLAIN);
    f->frame_Options_Devices->hide();
}

// The spin boxes are labelled in seconds while the settings hold milliseconds; ShowTimerSettings
// and ReadTimerSettings convert between them.
void MorvikApplication::BuildTimersTab()
{
    MorvikForm* f = m_mainForm;
    SetFont(f->textLabel_Options_Timers, QStringLiteral("Timers"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->groupBox_Timers_Lumo, QStringLiteral("Ostrel Lumo"), 9, FONT_PLAIN, FONT_ITALIC);
    SetFont(f->radioButton_Timers_Lumo_Custom, QStringLiteral("Use the following timeout values:"), 9, FONT_PLAIN,
            FONT_PLAIN);
    SetFont(f->radioButton_Timers_Lumo_Default, QStringLiteral("Use default timeout values"), 9, FONT_PLAIN,
            FONT_PLAIN);
    SetFont(f->textLabel_Timers_Lumo_ErrorTimeout, QStringLiteral("Error timeout"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->textLabel_Timers_Lumo_WarningTimeout, QStringLiteral("Warning timeout"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->textLabel_Timers_Lumo_DialogTimeout, QStringLiteral("Dialog timeout"), 9, FONT_PLAIN, FONT_PLAIN);
    for (QLabel* unit : {f->textLabel_Timers_Lumo_ErrorTimeout_Seconds, f->textLabel_Timers_Lumo_WarningTimeout_Seconds,
                         f->textLabel_Timers_Lumo_DialogTimeout_Seconds})
        SetFont(unit, QStringLiteral("seconds"), 9, FONT_PLAIN, FONT_PLAIN);
    for (QSpinBox* spin : {f->spinBox_Timers_Lumo_ErrorTimeout, f->spinBox_Timers_Lumo_WarningTimeout,
                           f->spinBox_Timers_Lumo_DialogTimeout})
        SetFont(static_cast<QWidget*>(spin), 9, FONT_PLAIN, FONT_PLAIN);
    f->frame_Options_Timers->hide();
}

// Besides the texts, this fills two lists: the predefined policies from the configuration, and the
// protocols for which a client is found on this machine.
void MorvikApplication::BuildOtherTab()
{
    MorvikForm* f = m_mainForm;
    SetFont(f->textLabel_Options_Other, QStringLiteral("Other"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->textLabel_Other_Load, QStringLiteral("Load predefined settings:"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->textLabel_Other_Protocol, QStringLiteral("Connection protocol:"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->textLabel_Other_Behavior, QStringLiteral("Connection behavior"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Other_Reconnect, QStringLiteral("Reconnect on lost connection"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->checkBox_Other_ShowPublic, QStringLiteral("Show public roles"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->comboBox_Other_Load, 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(f->comboBox_Other_Protocol, 9, FONT_PLAIN, FONT_PLAIN);

    // The name list is rebuilt from scratch, in the order in which the policies are added to the
    // box.
    m_policyNames.clear();
    for (const std::string& name : m_configuration->Policies) {
        const QString policy = QString::fromStdString(name);
        m_policyNames << policy;
        f->comboBox_Other_Load->addItem(policy);
        // The entry just added is the last one, hence count() - 1. Selecting it from code does not
        // emit Qt's activated signal, so the default policy is only preselected, not loaded. If
        // the name occurs twice, the later entry stays selected.
        if (name == m_configuration->DefaultPolicy)
            f->comboBox_Other_Load->setCurrentIndex(f->comboBox_Other_Load->count() - 1);
    }

    // The order of these additions matters, because ShowOtherSettings and ReadOtherSettings work
    // with positions. With an RDP client the entries are Automatic 0, RDP 1 and Lumo 2; without
    // one, Lumo moves up to 1.
    f->comboBox_Other_Protocol->addItem(QString::fromLatin1(Automatic));
    if (HasRdpClient())
        f->comboBox_Other_Protocol->addItem(QString::fromLatin1(RdpProtocol));
    if (IsReceiverInstalled())
        f->comboBox_Other_Protocol->addItem(QString::fromLatin1(LumoProtocol));
    // Only Automatic was added, so there is nothing to choose.
    if (f->comboBox_Other_Protocol->count() == 1)
        f->comboBox_Other_Protocol->setEnabled(false);
    f->frame_Options_Other->hide();
}

void MorvikApplication::BuildSaveTab()
{
    SetFont(m_mainForm->textLabel_Options_Save, QStringLiteral("Save"), 9, FONT_PLAIN, FONT_PLAIN);
}

// First filling of the controls from the configuration. It also sets the login fields and the
// public roles box, which ShowSettingsInOptionTabs leaves alone, and it calls BuildResolutionSteps
// where that method calls ShowDisplaySettings.
void MorvikApplication::FillOptionControls()
{
    const CxSessionSettings& s = m_configuration->m_SessionSettings;
    FillLoginFields();
    BuildResolutionSteps();
    ShowAudioSettings(s);
    ShowKeyboardSettings(s);
    ShowDeviceSettings(s);
    ShowTimerSettings(s);
    ShowOtherSettings(s);
    if (m_configuration->EnablePublicRoles)
        m_mainForm->checkBox_Other_ShowPublic->setChecked(true);
}

// Refills the tabs after a policy was loaded or another protocol chosen. All of them are run,
// because several enabling rules depend on settings.Protocol. ReadOptionTabs is the way back from
// controls to settings.
void MorvikApplication::ShowSettingsInOptionTabs(const CxSessionSettings& settings)
{
    ShowDisplaySettings(settings);
    ShowAudioSettings(settings);
    ShowKeyboardSettings(settings);
    ShowDeviceSettings(settings);
    ShowTimerSettings(settings);
    ShowOtherSettings(settings);
}

// Sets the values first and the enabling afterwards, so a disabled control still displays its
// stored value and ReadAudioSettings can read it back.
void MorvikApplication::ShowAudioSettings(const CxSessionSettings& s)
{
    MorvikForm* f = m_mainForm;
    check(f->checkBox_Audio_Mute, s.Mute);
    // Stored values 1 to 3 map to positions 0 to 2, so 2 selects Medium. A value outside that
    // range keeps the current selection instead of clearing it.
    if (s.SoundQuality >= 1 && s.SoundQuality <= 3)
        f->comboBox_Audio_Lumo_Quality->setCurrentIndex(s.SoundQuality - 1);
    check(f->checkBox_Audio_Lumo_Stereo, s.SoundStereo);
    check(f->checkBox_Audio_Lumo_FollowFocus, s.AudioFollowsFocus);
    check(f->checkBox_Audio_Lumo_MicrophoneEnabled, s.MicrophoneEnabled);

    const bool receiver = IsReceiverInstalled();
    QWidget* const receiverControls[] = {f->comboBox_Audio_Lumo_Quality, f->checkBox_Audio_Lumo_Stereo,
                                         f->checkBox_Audio_Lumo_FollowFocus, f->checkBox_Audio_Lumo_MicrophoneEnabled};
    // These options need the receiver and a protocol other than RDP. Automatic (0) passes the
    // test, since it may still end up using the receiver.
    for (QWidget* control : receiverControls)
        control->setEnabled(receiver && !isRdpProtocol(s.Protocol));
    // Muting applies to either client, so one of them being installed is enough, whatever the
    // protocol.
    f->checkBox_Audio_Mute->setEnabled(receiver || HasRdpClient());
}

void MorvikApplication::ReadAudioSettings(CxSessionSettings& s)
{
    MorvikForm* f = m_mainForm;
    s.Mute = checked(f->checkBox_Audio_Mute);
    // Reverses the shift in ShowAudioSettings. With nothing selected the index is -1 and 0 is
    // stored, a value that ShowAudioSettings skips.
    s.SoundQuality = f->comboBox_Audio_Lumo_Quality->currentIndex() + 1;
    s.SoundStereo = checked(f->checkBox_Audio_Lumo_Stereo);
    s.AudioFollowsFocus = checked(f->checkBox_Audio_Lumo_FollowFocus);
    s.MicrophoneEnabled = checked(f->checkBox_Audio_Lumo_MicrophoneEnabled);
}

// In Qt, disabling a group also disables the widgets inside it. Enabling it again brings back only
// those that were not disabled on their own, so the restrictions from ShowAudioSettings survive
// for controls within the group.
void MorvikApplication::onOptionsAudioMuteClicked()
{
    m_mainForm->buttonGroup_Audio_Lumo->setEnabled(!m_mainForm->checkBox_Audio_Mute->isChecked());
}

// Keys is 0 for local, 1 for remote and 2 for remote in full-screen mode only. Another value
// leaves the radio buttons as they were.
void MorvikApplication::ShowKeyboardSettings(const CxSessionSettings& s)
{
    MorvikForm* f = m_mainForm;
    if (s.Keys == 0)
        f->radioButton_Keyboard_Local->setChecked(true);
    else if (s.Keys == 1)
        f->radioButton_Keyboard_Remote->setChecked(true);
    else if (s.Keys == 2)
        f->radioButton_Keyboard_RemoteFullScreenOnly->setChecked(true);
    check(f->checkBox_Keyboard_Lumo_KeyRepeat, s.KeyRepeatEnabled);

    // Key repeat belongs to the receiver and the radio buttons to the RDP client. With both
    // clients installed and the protocol on Automatic, both sets are therefore enabled.
    f->checkBox_Keyboard_Lumo_KeyRepeat->setEnabled(IsReceiverInstalled() && !isRdpProtocol(s.Protocol));
    const bool radios = HasRdpClient() && s.Protocol != 3;
    for (QRadioButton* radio : {f->radioButton_Keyboard_Local, f->radioButton_Keyboard_Remote,
                                f->radioButton_Keyboard_RemoteFullScreenOnly})
        radio->setEnabled(radios);
}

void MorvikApplication::ReadKeyboardSettings(CxSessionSettings& s)
{
    MorvikForm* f = m_mainForm;
    // The last branch also covers the case that no button is checked, so Keys ends up as 0, 1 or
    // 2, with 1 as the fallback.
    if (f->radioButton_Keyboard_RemoteFullScreenOnly->isChecked())
        s.Keys = 2;
    else if (f->radioButton_Keyboard_Local->isChecked())
        s.Keys = 0;
    else
        s.Keys = 1;
    s.KeyRepeatEnabled = checked(f->checkBox_Keyboard_Lumo_KeyRepeat);
}

// Which boxes can be changed depends on the protocol alone; unlike the audio and timer tabs, no
// search for an installed receiver is made here.
void MorvikApplication::ShowDeviceSettings(const CxSessionSettings& s)
{
    MorvikForm* f = m_mainForm;
    check(f->checkBox_Devices_DiskDrives, s.MapDrives);
    check(f->checkBox_Devices_Printers, s.MapPrinters);
    check(f->checkBox_Devices_SerialPorts, s.MapPorts);
    check(f->checkBox_Devices_Clipboard, s.MapClipboard);
    check(f->checkBox_Devices_SmartCards, s.MapSmartcards);
    check(f->checkBox_Devices_USB, s.MapUSB);

    const bool receiver = isReceiverProtocol(s.Protocol);
    // Disk drives and USB exclude each other: the first is open without the receiver protocol, the
    // second with it. The clipboard is open in both cases.
    f->checkBox_Devices_DiskDrives->setEnabled(!receiver);
    f->checkBox_Devices_Clipboard->setEnabled(true);
    f->checkBox_Devices_USB->setEnabled(receiver);
    // These three are display only. They show what the settings or a loaded policy contain, and
    // the user cannot change them here.
    for (QCheckBox* box : {f->checkBox_Devices_Printers, f->checkBox_Devices_SerialPorts, f->checkBox_Devices_SmartCards})
        box->setEnabled(false);
}

// Reads the disabled boxes as well, so printers, ports and smart cards keep the state that
// ShowDeviceSettings gave them when the options are saved.
void MorvikApplication::ReadDeviceSettings(CxSessionSettings& s)
{
    MorvikForm* f = m_mainForm;
    s.MapDrives = checked(f->checkBox_Devices_DiskDrives);
    s.MapPrinters = checked(f->checkBox_Devices_Printers);
    s.MapPorts = checked(f->checkBox_Devices_SerialPorts);
    s.MapClipboard = checked(f->checkBox_Devices_Clipboard);
    s.MapSmartcards = checked(f->checkBox_Devices_SmartCards);
    s.MapUSB = checked(f->checkBox_Devices_USB);
}

void MorvikApplication::onOptionsUsbDevicesClicked()
{
}

// Decides between default and custom by comparing the values themselves, not by
// TimersGroupOverride. Custom values that equal the defaults thus come back as the default choice.
void MorvikApplication::ShowTimerSettings(const CxSessionSettings& s)
{
    MorvikForm* f = m_mainForm;
    // All three must match, in milliseconds. If only the error timeout differs, say 45000, the
    // custom button is checked and the boxes show 45, 2 and 15.
    const bool defaults = s.LumoErrorTimeout == 30000 && s.LumoWarningTimeout == 2000 && s.LumoDialogTimeout == 15000;
    const std::pair<QSpinBox*, int> spins[] = {{f->spinBox_Timers_Lumo_ErrorTimeout, s.LumoErrorTimeout},
                                               {f->spinBox_Timers_Lumo_WarningTimeout, s.LumoWarningTimeout},
                                               {f->spinBox_Timers_Lumo_DialogTimeout, s.LumoDialogTimeout}};
    if (defaults)
        f->radioButton_Timers_Lumo_Default->setChecked(true);
    else
        f->radioButton_Timers_Lumo_Custom->setChecked(true);
    // Rounds to the nearest second: 2499 gives 2 and 2500 gives 3. With the defaults in force the
    // boxes are set to 0, as their numbers are not used then.
    for (const auto& spin : spins)
        spin.first->setValue(defaults ? 0 : (spin.second + 500) / 1000);

    // The choice between default and custom timeouts is offered only where the receiver is
    // installed and RDP is not the selected protocol.
    const bool enabled = IsReceiverInstalled() && !isRdpProtocol(s.Protocol);
    for (QWidget* control : {static_cast<QWidget*>(f->radioButton_Timers_Lumo_Default),
                             static_cast<QWidget*>(f->radioButton_Timers_Lumo_Custom)})
        control->setEnabled(enabled);
    for (const auto& spin : spins)
        spin.first->setEnabled(enabled);
    onOptionsTimersClicked();
}

// Turns seconds into milliseconds, so 45 is stored as 45000. As the boxes hold whole seconds, a
// custom 2400 that was shown as 2 is written back as 2000.
void MorvikApplication::ReadTimerSettings(CxSessionSettings& s)
{
    MorvikForm* f = m_mainForm;
    const bool custom = f->radioButton_Timers_Lumo_Custom->isChecked();
    s.TimersGroupOverride = custom ? 1 : 0;
    // Without the custom choice the defaults are written out in full and the spin boxes ignored.
    // The three numbers must stay equal to those in ShowTimerSettings, or the default choice would
    // not be recognized again.
    s.LumoErrorTimeout = custom ? f->spinBox_Timers_Lumo_ErrorTimeout->value() * 1000 : 30000;
    s.LumoWarningTimeout = custom ? f->spinBox_Timers_Lumo_WarningTimeout->value() * 1000 : 2000;
    s.LumoDialogTimeout = custom ? f->spinBox_Timers_Lumo_DialogTimeout->value() * 1000 : 15000;
}

// Looks only at the custom button and applies the result to the labels and spin boxes alike.
// ShowTimerSettings calls it too, so that the widgets match a choice made from code.
void MorvikApplication::onOptionsTimersClicked()
{
    MorvikForm* f = m_mainForm;
    const bool custom = f->radioButton_Timers_Lumo_Custom->isChecked();
    QWidget* const timerWidgets[] = {
        f->textLabel_Timers_Lumo_ErrorTimeout,   f->spinBox_Timers_Lumo_ErrorTimeout,
        f->textLabel_Timers_Lumo_ErrorTimeout_Seconds, f->textLabel_Timers_Lumo_WarningTimeout,
        f->spinBox_Timers_Lumo_WarningTimeout,   f->textLabel_Timers_Lumo_WarningTimeout_Seconds,
        f->textLabel_Timers_Lumo_DialogTimeout,  f->spinBox_Timers_Lumo_DialogTimeout,
        f->textLabel_Timers_Lumo_DialogTimeout_Seconds};
    for (QWidget* widget : timerWidgets)
        widget->setEnabled(custom);
}

// Translates the protocol number to a position in the box, which depends on whether BuildOtherTab
// added the RDP entry; ReadOtherSettings does the reverse.
void MorvikApplication::ShowOtherSettings(const CxSessionSettings& s)
{
    MorvikForm* f = m_mainForm;
    int item = -1;
    // With an RDP client 0 goes to 0, 1 and 2 go to 1, and 3 goes to 2. Without one, the RDP
    // numbers fall back to Automatic at 0 and 3 goes to 1. Unknown numbers give -1.
    if (HasRdpClient())
        item = s.Protocol == 0 ? 0 : isRdpProtocol(s.Protocol) ? 1 : s.Protocol == 3 ? 2 : -1;
    else
        item = (s.Protocol == 0 || isRdpProtocol(s.Protocol)) ? 0 : s.Protocol == 3 ? 1 : -1;
    // The upper bound matters when the receiver is not installed: protocol 3 then asks for
    // position 2 in a box of two entries, and the selection stays as it is.
    if (item >= 0 && item < f->comboBox_Other_Protocol->count())
        f->comboBox_Other_Protocol->setCurrentIndex(item);
    check(f->checkBox_Other_Reconnect, s.AutoReconnect);
    f->checkBox_Other_Reconnect->setEnabled(s.Protocol != 3);
}

void MorvikApplication::ReadOtherSettings(CxSessionSettings& s)
{
    MorvikForm* f = m_mainForm;
    const int item = f->comboBox_Other_Protocol->currentIndex();
    // With the RDP entry present, positions 0 and 1 equal the protocol numbers and only 2 has to
    // become 3. No selection leaves the protocol unchanged.
    if (HasRdpClient()) {
        if (item == 0 || item == 1)
            s.Protocol = item;
        else if (item == 2)
            s.Protocol = 3;
    } else if (item == 0) {
        // Here a stored RDP protocol, shown as Automatic for lack of a client, is replaced by 0.
        s.Protocol = 0;
    } else if (item == 1) {
        s.Protocol = 3;
    }
    // Set after the branches, so the global matches the settings even when none of them applied.
    g_SelectedProtocol = s.Protocol;
    s.AutoReconnect = checked(f->checkBox_Other_Reconnect);
    // This option is kept in the configuration and not in the session settings, so it is written
    // there even if the caller passes a separate settings object.
    m_configuration->EnablePublicRoles = f->checkBox_Other_ShowPublic->isChecked();
}

// Compares texts, so it does not depend on which entries the box contains, unlike the methods that
// go by position.
void MorvikApplication::onOptionsOtherProtocolActivated(const QString& text)
{
    CxSessionSettings& s = m_configuration->m_SessionSettings;
    if (text == QLatin1String(Automatic))
        s.Protocol = 0;
    else if (text == QLatin1String(RdpProtocol))
        s.Protocol = 1;
    else if (text == QLatin1String(LumoProtocol))
        s.Protocol = 3;
    // Several tabs enable their controls by protocol, so all are run again. Choosing Ostrel Lumo,
    // for example, turns off the keyboard radio buttons and the reconnect box.
    ShowSettingsInOptionTabs(s);
}

// Borders and snapping apply to windows only, spanning to full screen only. Entering full screen
// clears the first two but remembers them in m_bordersChoice and m_snapChoice; returning restores
// them. The result is true for full screen.
bool MorvikApplication::onOptionsDisplayFullScreenClicked()
{
    MorvikForm* f = m_mainForm;
    CxSessionSettings& s = m_configuration->m_SessionSettings;
    const bool windowed = !f->checkBox_Display_FullScreen->isChecked();
    const QString protocol = f->comboBox_Other_Protocol->currentText();
    // Takes the protocol from the box as displayed, not from the settings, so the box must already
    // show the right entry when this runs.
    const bool automaticOrReceiver = protocol == QLatin1String(LumoProtocol) || protocol == QLatin1String(Automatic);
    f->textLabel_Display_ScreenResolution_Value->setEnabled(windowed);
    f->slider_Display_ScreenResolution->setEnabled(windowed);
    f->checkBox_Display_EnableSpanning->setEnabled(!windowed);
    f->checkBox_Display_Borders->setEnabled(windowed && automaticOrReceiver);
    f->checkBox_Display_Snapping->setEnabled(windowed && automaticOrReceiver);
    if (windowed) {
        f->checkBox_Display_EnableSpanning->setChecked(false);
        // The value 2 means that no choice is remembered yet, and the stored setting is used once.
        // After that 0 or 1 stands for the user's own choice.
        if (m_bordersChoice == 2)
            m_bordersChoice = s.BordersEnabled;
        f->checkBox_Display_Borders->setChecked(m_bordersChoice != 0);
        if (m_snapChoice == 2)
            m_snapChoice = s.WindowSnapEnabled;
        f->checkBox_Display_Snapping->setChecked(m_snapChoice != 0);
    } else {
        // The state has to be saved before the box is cleared. With borders on, this keeps 1, and
        // the way back to a window checks the box again.
        m_bordersChoice = checked(f->checkBox_Display_Borders);
        f->checkBox_Display_Borders->setChecked(false);
        m_snapChoice = checked(f->checkBox_Display_Snapping);
        f->checkBox_Display_Snapping->setChecked(false);
    }
    m_configuration->m_UiFullScreen = !windowed;
    // Read after the branch above, which has already unchecked spanning for a window, so a
    // windowed session gets false here.
    m_configuration->m_UiSpanning = f->checkBox_Display_EnableSpanning->isChecked();
    s.FullScreen = windowed ? 0 : 1;
    return !windowed;
}

void MorvikApplication::onOptionsDisplayShowBordersClicked()
{
    // As long as the value is 2, the click is not recorded here; onOptionsDisplayFullScreenClicked
    // then takes the choice from the settings or the box. The snapping handler works the same way.
    if (m_bordersChoice != 2)
        m_bordersChoice = checked(m_mainForm->checkBox_Display_Borders);
}

void MorvikApplication::onOptionsDisplaySnapToEdgeClicked()
{
    if (m_snapChoice != 2)
        m_snapChoice = checked(m_mainForm->checkBox_Display_Snapping);
}

// Collects everything the user entered. The session options go to the given object, but user name,
// domain and the public roles option go straight to m_configuration, so a call changes both.
void MorvikApplication::ReadOptionTabs(CxSessionSettings& settings)
{
    MorvikForm* f = m_mainForm;
    std::string user = f->lineEdit_UserName->text().toUtf8().toStdString();
    if (m_configuration->EnableDomain == 2) {
        const size_t slash = user.find('\\');
        if (slash != std::string::npos)
            user.erase(0, slash + 1);
    }
    m_configuration->DefaultUsername = user;
    m_configuration->DefaultDomain = f->lineEdit_Domain->text().toUtf8().toStdString();
    ReadDisplaySettings(settings);
    ReadAudioSettings(settings);
    ReadKeyboardSettings(settings);
    ReadDeviceSettings(settings);
    ReadTimerSettings(settings);
    ReadOtherSettings(settings);
}

} // namespace ostrel_dovra_morvik
