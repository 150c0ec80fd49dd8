// The control panel's set and enable operations: a setting's value shown in its
// widget, and whether the widgets of a setting (or of a group) may be changed.
#include "VrxMainUI.h"

#include "IUiDirector.h"
#include "Logger.h"
#include "OptionsWidget.h"
#include "QuasiLineEdit.h"
#include "SettingKeys.h"
#include "SimpleButton.h"
#include "VolumeSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <initializer_list>

namespace Receiver {

namespace {

// Shows setting values in the panel's widgets and switches those widgets on or off, as the
// counterpart the setting handlers call. Setters write to the widget without blocking its signals,
// so a changed value also travels out through the widget's own change signal, while an equal one
// stays silent. Enable operations either pass one flag to an input and its captions through this
// helper, or switch a whole group box or page, whose children Qt then disables with it. The log
// file name, log level, experience mode and colorizer have rules of their own.
void enable(std::initializer_list<QWidget*> widgets, bool on)
{
    for (QWidget* widget : widgets)
        widget->setEnabled(on);
}

} // namespace

// ---- General tab ----

void VrxMainUI::alwaysPromptCredentials(bool on)
{
    options().credentialsCheckBox->setChecked(on);
}

void VrxMainUI::enableAlwaysPromptCredentials(bool on)
{
    options().credentialsCheckBox->setEnabled(on);
}

void VrxMainUI::setGlobalImageUpdates(bool on)
{
    options().globalImageUpdatesCB->setChecked(on);
}

void VrxMainUI::enableGlobalImageUpdates(bool on)
{
    options().globalImageUpdatesCB->setEnabled(on);
}

void VrxMainUI::setMatchReceiverResolution(bool on)
{
    options().matchReceiverResolutionCB->setChecked(on);
}

void VrxMainUI::enableMatchReceiverResolution(bool on)
{
    options().matchReceiverResolutionCB->setEnabled(on);
}

void VrxMainUI::setMatchPhysicalDisplays(bool on)
{
    options().matchReceiverPhysicalDisplaysCB->setChecked(on);
}

void VrxMainUI::enableMatchPhysicalDisplays(bool on)
{
    options().matchReceiverPhysicalDisplaysCB->setEnabled(on);
}

void VrxMainUI::setAutoShowToolbar(bool on)
{
    options().AutoShowToolbarCB->setChecked(on);
}

void VrxMainUI::enableAutoShowToolbar(bool on)
{
    options().AutoShowToolbarCB->setEnabled(on);
}

// ---- image quality and the Experience group ----

void VrxMainUI::setFixedImageQuality(int quality)
{
    // The slider limits the value to its own range, so a quality outside it shows as the nearest
    // end.
    options().FixedQualitySlider->setValue(quality);
}

// The captions at both ends follow the slider, so the whole row looks disabled together.
void VrxMainUI::enableFixedImageQuality(bool on)
{
    const Ui_OptionsWidget& o = options();
    enable({o.FixedQualitySlider, o.MinFixedQualityTextLabel, o.MaxFixedQualityTextLabel}, on);
}

void VrxMainUI::setBoost(bool on)
{
    options().BoostCB->setChecked(on);
}

void VrxMainUI::enableBoost(bool on)
{
    options().BoostCB->setEnabled(on);
}

// Acts on the group box, not on the single controls: a child disabled on its own stays disabled
// when the box is enabled again.
void VrxMainUI::enableExperienceControls(bool on)
{
    options().ExperienceGroupBox->setEnabled(on);
}

// The text must match exactly, letter case included. Buttons are only ever checked here, since
// checking one radio button of an exclusive set clears the other.
void VrxMainUI::setExperienceMode(const QString& mode)
{
    // "AdjustBandwidth" has no button: any other text leaves the buttons alone.
    if (mode == QLatin1String(fixedImageQualityStr))
        options().FixedImageQualityRadioButton->setChecked(true);
    else if (mode == QLatin1String(adjustUpdateRateStr))
        options().AdjustImageQualityRadioButton->setChecked(true);
}

void VrxMainUI::enableExperienceModeControls(bool on)
{
    enable({options().FixedImageQualityRadioButton, options().AdjustImageQualityRadioButton}, on);
}

void VrxMainUI::setExperienceMinimumImageQuailty(int quality)
{
    // As with any spin box, a value outside the range is moved to the nearest limit.
    options().QminSpinBox->setValue(quality);
}

void VrxMainUI::enableExperienceMinImageQualityControls(bool on)
{
    enable({options().QminTextLabel, options().QminSpinBox}, on);
}

void VrxMainUI::setExperienceMinimumUpdateRate(int rate)
{
    options().RminSpinBox->setValue(rate);
}

void VrxMainUI::enableExperienceMinUpdateRateControls(bool on)
{
    enable({options().RminTextLabel, options().RminSpinBox}, on);
}

// ---- audio and microphone ----

void VrxMainUI::muteAudio(bool muted)
{
    // The tooltip names what the next click will do, so it is the opposite of the current state: a
    // muted panel offers "Click to unmute playback". The button is on while the sound is off, and
    // the volume slider keeps its position.
    muteAudioSB->setToolTip(muted ? translated("Click to unmute playback") : translated("Click to mute playback"));
    muteAudioSB->setOn(muted);
}

void VrxMainUI::muteMicrophone(bool muted)
{
    // Follows the same rule as muteAudio: on means muted, and the tooltip offers the reverse.
    muteMicSB->setToolTip(muted ? translated("Click to unmute microphone") : translated("Click to mute microphone"));
    muteMicSB->setOn(muted);
}

void VrxMainUI::setStereo(bool on)
{
    options().audioStereoCheckBox->setChecked(on);
}

void VrxMainUI::setAudioFollowsFocus(bool on)
{
    options().audioFollowsFocusCheckBox->setChecked(on);
}

void VrxMainUI::setAudioQuality(int index)
{
    // The number is a position in the list, not a quality value, so the order of the items must
    // agree with the numbers stored in the setting. An index of -1 leaves nothing selected.
    options().audioQualityComboBox->setCurrentIndex(index);
}

// The volume slider shares the mute button's flag, so a user who may not mute cannot turn the
// volume down here either.
void VrxMainUI::enableMuteControl(bool on)
{
    muteAudioSB->setEnabled(on);
    volumeSlider->setEnabled(on);
}

void VrxMainUI::enableAudioStereoControl(bool on)
{
    options().audioStereoCheckBox->setEnabled(on);
}

void VrxMainUI::enableAudioFocusFollowsControl(bool on)
{
    options().audioFollowsFocusCheckBox->setEnabled(on);
}

void VrxMainUI::enableAudioQualityControl(bool on)
{
    enable({options().audioQualityComboBox, options().audioQualityTL}, on);
}

// Gives the same flag to all four audio items. AudioIsMutableHandler uses this as its group
// operation, while the single items are also switched by their own handlers.
void VrxMainUI::enableAudioControls(bool on)
{
    enableMuteControl(on);
    enableAudioStereoControl(on);
    enableAudioFocusFollowsControl(on);
    enableAudioQualityControl(on);
}

// The microphone group has one control, so the group and the single operation come to the same
// thing.
void VrxMainUI::enableMicControls(bool on)
{
    enableMuteMicControl(on);
}

void VrxMainUI::enableMuteMicControl(bool on)
{
    muteMicSB->setEnabled(on);
}

// ---- USB ----

void VrxMainUI::setUsbIsEnabled(bool on)
{
    options().enableUsbCB->setChecked(on);
}

// Rebuilds the list from the director's sessions. Names are lower-cased for display, and two
// sessions on the same host give two rows, which keeps row and session numbers equal.
void VrxMainUI::populateRemoteUSBHosts()
{
    QComboBox* senders = options().selectSenderCB;
    // Without this a second call would add the hosts again. It also drops the current choice, so
    // setActiveUsbSession has to be called after the list is filled, not before.
    senders->clear();
    // Item i stands for session i; the count is read again for every item.
    for (int i = 0; i < m_uiDirector->countAllSessions(); ++i)
        senders->insertItem(i, m_uiDirector->sessionHostname(i).toLower());
}

void VrxMainUI::setActiveUsbSession(int index)
{
    // Takes a session number directly, which works because populateRemoteUSBHosts puts session i
    // in row i; -1 selects no row.
    options().selectSenderCB->setCurrentIndex(index);
}

void VrxMainUI::enableUsbIsEnabled(bool on)
{
    options().enableUsbCB->setEnabled(on);
}

void VrxMainUI::enableActiveUsbSession(bool on)
{
    enable({options().usbTargetTL, options().selectSenderCB}, on);
}

// The USB switch and the session choice, with its caption, get the same flag; callers that need
// them to differ use the two single operations.
void VrxMainUI::enableUsbControls(bool on)
{
    enableUsbIsEnabled(on);
    enableActiveUsbSession(on);
}

// ---- network time-outs (seconds) ----

void VrxMainUI::setNetworkErrorTimeout(int seconds)
{
    // The widget is named differently from the setting: the error time-out is shown in the
    // "general" spin box.
    options().generalTimeoutSpinBox->setValue(seconds);
}

void VrxMainUI::setNetworkWarningTimeout(int seconds)
{
    options().warningTimeoutSpinBox->setValue(seconds);
}

void VrxMainUI::setNetworkDialogTimeout(int seconds)
{
    // The dialog time-out is the one shown in the "security" spin box.
    options().securityTimeoutSpinBox->setValue(seconds);
}

// Switches the group box as a whole; the three operations below act on a single spin box and its
// caption. Qt keeps a widget disabled while its parent is, whatever its own flag says.
void VrxMainUI::enableNetworkTimeout(bool on)
{
    options().timeoutGroupBox->setEnabled(on);
}

void VrxMainUI::enableNetworkErrorTimeout(bool on)
{
    enable({options().generalTimeoutSpinBox, options().generalTimeoutTL}, on);
}

void VrxMainUI::enableNetworkWarningTimeout(bool on)
{
    enable({options().warningTimeoutSpinBox, options().warningTimeoutTL}, on);
}

void VrxMainUI::enableNetworkDialogTimeout(bool on)
{
    enable({options().securityTimeoutSpinBox, options().securityTimeoutTL}, on);
}

// ---- hot keys ----

void VrxMainUI::enableHotkeysControls(bool on)
{
    // Disables the whole page, so no control on it can be used, whatever its own enable operation
    // was last given.
    options().HotkeysPage->setEnabled(on);
}

void VrxMainUI::setHotkeysKeyRepeat(bool on)
{
    options().enableKeyRepeatCheckBox->setChecked(on);
}

void VrxMainUI::enableHotkeysKeyRepeat(bool on)
{
    options().enableKeyRepeatCheckBox->setEnabled(on);
}

void VrxMainUI::setHotkeysSendCtrlAltEndAsCtrlAltDelete(bool on)
{
    options().mapCtrlAltEndCB->setChecked(on);
}

void VrxMainUI::enableHotkeysSendCtrlAltEndAsCtrlAltDelete(bool on)
{
    options().mapCtrlAltEndCB->setEnabled(on);
}

void VrxMainUI::setHotkeysSendFirstKey(bool on)
{
    options().sendFirstKeyCheckBox->setChecked(on);
}

void VrxMainUI::enableHotkeysSendFirstKey(bool on)
{
    options().sendFirstKeyCheckBox->setEnabled(on);
}

void VrxMainUI::setHotkeysSetupModeSequence(QString sequence)
{
    options().quasiMoveLE->setQuasiSequenceText(sequence);
}

// Switches the entire Setup Mode group rather than just the edit field that
// setHotkeysSetupModeSequence fills.
void VrxMainUI::enableHotkeysSetupModeSequence(bool on)
{
    options().setupModeGroupBox->setEnabled(on);
}

// ---- clipboard ----

void VrxMainUI::setClipboardIsEnabled(bool on)
{
    options().clipboardCB->setChecked(on);
}

void VrxMainUI::enableClipboardIsEnabled(bool on)
{
    options().clipboardCB->setEnabled(on);
}

void VrxMainUI::enableClipboardControls(bool on)
{
    enableClipboardIsEnabled(on);
}

// ---- logging (size in kilobytes) ----

void VrxMainUI::setFileLogging(bool on)
{
    options().fileLoggingCB->setChecked(on);
}

void VrxMainUI::enableFileLogging(bool on)
{
    options().fileLoggingCB->setEnabled(on);
}

// Setting an equal text would still move the cursor to the end. When the user types in the middle
// of the path and the setting reports the same text back, the comparison leaves the cursor where
// it is.
void VrxMainUI::setLogFilename(QString path)
{
    // Only a new text: the edit's textChanged goes to the setting's handler.
    if (options().logFileLineEdit->text() != path)
        options().logFileLineEdit->setText(path);
}

void VrxMainUI::enableLogFilename(bool on)
{
    enable({options().logFileTL, options().logFileLineEdit}, on);
}

void VrxMainUI::setMaxLogFileSize(int kilobytes)
{
    options().logfileSizeSB->setValue(kilobytes);
}

void VrxMainUI::enableMaxLogFileSize(bool on)
{
    enable({options().fileSizeSpinTL, options().logfileSizeSB}, on);
}

void VrxMainUI::setLogLevel(QString level)
{
    // Only the full text in the same letter case counts, so "info" does not find an item "Info".
    const int index = options().logLevelCB->findText(level, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An unknown level is logged and the box keeps its selection; passing -1 on would leave it
    // blank.
    if (index < 0) {
        ZLOG_ERROR("Didn't find requested log level in VrxMainUI::setLogLevel");
        return;
    }
    options().logLevelCB->setCurrentIndex(index);
}

void VrxMainUI::enableLogLevel(bool on)
{
    enable({options().logLevelTL, options().logLevelCB}, on);
}

// The level controls and the restore button are switched one by one, in addition to the file
// logging group.
void VrxMainUI::enableLoggingControls(bool on)
{
    options().fileLoggingGB->setEnabled(on);
    enableLogLevel(on);
    options().restoreLoggingDefaultsPB->setEnabled(on);
}

// ---- statistics ----

void VrxMainUI::setColorizer(bool on)
{
    // Also works while enableColorizer has hidden the box, so its check mark keeps following the
    // setting.
    options().ColorizerCB->setChecked(on);
}

void VrxMainUI::enableColorizer(bool on)
{
    // A colorizer that may not be changed is not offered at all; a later true
    // enables it again but leaves it hidden.
    if (on)
        options().ColorizerCB->setEnabled(true);
    else
        options().ColorizerCB->hide();
}

void VrxMainUI::enableStatsControls(bool on)
{
    // Disables the page with everything on it; updateStats can still write new numbers into its
    // labels, as a disabled label accepts text.
    options().StatsPage->setEnabled(on);
}

// ---- help ----

void VrxMainUI::setBrowserName(QString browser)
{
    // Only exchanges the viewer used for help; nothing opens until launchHelp runs.
    useBrowser(browser);
}

} // namespace Receiver
