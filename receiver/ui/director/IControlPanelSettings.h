#pragma once

#include <QString>

namespace Receiver {

// The control panel's setting widgets as the global setting handlers and the UI
// director drive them: "set" shows a value in its widget, "enable" enables or
// disables the widgets named. Values come in the widget's unit (the network
// time-outs in seconds, the log size in kilobytes, the audio quality as the combo
// index); a mute argument of true means muted.
// Threads: GUI thread only. Ownership: the director owns the panel that
// implements this and outlives every handler that calls it.
class IControlPanelSettings
{
public:
    virtual ~IControlPanelSettings() = default;

    // General tab.
    virtual void alwaysPromptCredentials(bool on) = 0;
    virtual void enableAlwaysPromptCredentials(bool on) = 0;
    virtual void setGlobalImageUpdates(bool on) = 0;
    virtual void enableGlobalImageUpdates(bool on) = 0;
    virtual void setMatchReceiverResolution(bool on) = 0;
    virtual void enableMatchReceiverResolution(bool on) = 0;
    virtual void setMatchPhysicalDisplays(bool on) = 0;
    virtual void enableMatchPhysicalDisplays(bool on) = 0;
    virtual void setAutoShowToolbar(bool on) = 0;
    virtual void enableAutoShowToolbar(bool on) = 0;

    // Image quality and the Experience group.
    virtual void setFixedImageQuality(int quality) = 0;
    virtual void enableFixedImageQuality(bool on) = 0;
    virtual void setBoost(bool on) = 0;
    virtual void enableBoost(bool on) = 0;
    virtual void enableExperienceControls(bool on) = 0;
    // Checks the radio button of "FixedImageQuality" or "AdjustImageQuality";
    // any other text changes nothing.
    virtual void setExperienceMode(const QString& mode) = 0;
    virtual void enableExperienceModeControls(bool on) = 0;
    virtual void setExperienceMinimumImageQuailty(int quality) = 0;
    virtual void enableExperienceMinImageQualityControls(bool on) = 0;
    virtual void setExperienceMinimumUpdateRate(int rate) = 0;
    virtual void enableExperienceMinUpdateRateControls(bool on) = 0;

    // Audio and microphone.
    virtual void muteAudio(bool muted) = 0;
    virtual void muteMicrophone(bool muted) = 0;
    virtual void setStereo(bool on) = 0;
    virtual void setAudioFollowsFocus(bool on) = 0;
    virtual void setAudioQuality(int index) = 0;
    virtual void enableMuteControl(bool on) = 0;
    virtual void enableAudioStereoControl(bool on) = 0;
    virtual void enableAudioFocusFollowsControl(bool on) = 0;
    virtual void enableAudioQualityControl(bool on) = 0;
    // The four controls above.
    virtual void enableAudioControls(bool on) = 0;
    virtual void enableMicControls(bool on) = 0;

    // USB.
    virtual void setUsbIsEnabled(bool on) = 0;
    // Refills the session list: one entry per session host, in session order.
    virtual void populateRemoteUSBHosts() = 0;
    virtual void setActiveUsbSession(int index) = 0;
    virtual void enableUsbIsEnabled(bool on) = 0;
    virtual void enableActiveUsbSession(bool on) = 0;
    // Both USB controls.
    virtual void enableUsbControls(bool on) = 0;

    // Network time-outs, in seconds.
    virtual void setNetworkErrorTimeout(int seconds) = 0;
    virtual void setNetworkWarningTimeout(int seconds) = 0;
    virtual void setNetworkDialogTimeout(int seconds) = 0;
    virtual void enableNetworkTimeout(bool on) = 0;
    virtual void enableNetworkErrorTimeout(bool on) = 0;
    virtual void enableNetworkWarningTimeout(bool on) = 0;
    virtual void enableNetworkDialogTimeout(bool on) = 0;

    // Hot keys.
    virtual void enableHotkeysControls(bool on) = 0;
    virtual void setHotkeysKeyRepeat(bool on) = 0;
    virtual void enableHotkeysKeyRepeat(bool on) = 0;
    virtual void setHotkeysSendCtrlAltEndAsCtrlAltDelete(bool on) = 0;
    virtual void enableHotkeysSendCtrlAltEndAsCtrlAltDelete(bool on) = 0;
    virtual void setHotkeysSendFirstKey(bool on) = 0;
    virtual void enableHotkeysSendFirstKey(bool on) = 0;
    virtual void setHotkeysSetupModeSequence(QString sequence) = 0;
    virtual void enableHotkeysSetupModeSequence(bool on) = 0;

    // Clipboard.
    virtual void setClipboardIsEnabled(bool on) = 0;
    virtual void enableClipboardIsEnabled(bool on) = 0;
    virtual void enableClipboardControls(bool on) = 0;

    // Logging (the size in kilobytes).
    virtual void setFileLogging(bool on) = 0;
    virtual void enableFileLogging(bool on) = 0;
    virtual void setLogFilename(QString path) = 0;
    virtual void enableLogFilename(bool on) = 0;
    virtual void setMaxLogFileSize(int kilobytes) = 0;
    virtual void enableMaxLogFileSize(bool on) = 0;
    virtual void setLogLevel(QString level) = 0;
    virtual void enableLogLevel(bool on) = 0;
    virtual void enableLoggingControls(bool on) = 0;

    // Statistics.
    virtual void setColorizer(bool on) = 0;
    // False hides the colorizer box; a later true enables it without showing it.
    virtual void enableColorizer(bool on) = 0;
    virtual void enableStatsControls(bool on) = 0;

    // Help: the browser the help viewer starts.
    virtual void setBrowserName(QString browser) = 0;
};

} // namespace Receiver
