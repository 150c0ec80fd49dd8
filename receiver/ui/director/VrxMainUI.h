#pragma once

#include "ControlForm.h"

#include <QMetaObject>
#include <QString>

#include <string>
#include <vector>

namespace ZyrUtilities {
class HelpViewer;
class QProperty;
} // namespace ZyrUtilities

namespace Receiver {

class AboutDialogManager;
class Directory;
class IUiDirector;
class StatusWidget;
class UserProperties;

// The control panel, the receiver's main window: the host box with Connect and
// Disconnect, the mute buttons and volume, Help, About, Setup Mode and the option
// tabs, and the status line. What the user does goes to the UI director (connect
// to the typed host, connect or disconnect all, Setup Mode, stop) and, for every
// option widget, to the setting handler the director hands out; the handlers and
// the director show values and mutability through the set and enable operations
// and the connect operations below. The host box keeps the
// recent senders in plain mode and shows the directory in the directory modes.
// Texts from senders, users and directories are shown as plain text.
//
// Threads: GUI thread only; status texts from other threads arrive as posted
// VrxStatusEvents. Ownership: the director creates it (no parent) after its
// handlers, owns it and deletes it; the panel owns its widgets, the status line,
// the about box, the help viewer and the volume control. The log file viewer is
// process-wide.
class VrxMainUI final : public ControlForm
{
    Q_OBJECT

public:
    VrxMainUI(IUiDirector* director, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VrxMainUI() override;

    // ---- what the UI director calls as sessions come and go ----
    // Remembers the host and starts the busy animation.
    void beginConnect(const std::string& host);
    // Stops the animation; outside the directory modes, puts the host first in
    // the recent senders and refills the host box from them.
    void connected();
    void connectFailed();
    void enableConnect(bool on);
    void enableDisconnect(bool on);
    // Plain mode only: whether Return in the host box, and the Connect button's
    // release, start a connect to the typed host.
    void setupConnectSignals(bool returnConnects, bool releaseConnects);
    // Network usage in Mbit/s, updates and copy rectangles per second, and the
    // focused session's image compression (kept as shown when not above 0).
    void updateStats(double bandwidth, int updates, int copies, double compression);

    // ---- the setting widgets, as the global setting handlers and the director
    // drive them: "set" shows a value in its widget, "enable" enables or
    // disables the widgets named. Values come in the widget's unit (the network
    // time-outs in seconds, the log size in kilobytes, the audio quality as the
    // combo index); a mute argument of true means muted. ----
    void alwaysPromptCredentials(bool on);
    void enableAlwaysPromptCredentials(bool on);
    void setGlobalImageUpdates(bool on);
    void enableGlobalImageUpdates(bool on);
    void setMatchReceiverResolution(bool on);
    void enableMatchReceiverResolution(bool on);
    void setMatchPhysicalDisplays(bool on);
    void enableMatchPhysicalDisplays(bool on);
    void setAutoShowToolbar(bool on);
    void enableAutoShowToolbar(bool on);
    void setFixedImageQuality(int quality);
    void enableFixedImageQuality(bool on);
    void setBoost(bool on);
    void enableBoost(bool on);
    void enableExperienceControls(bool on);
    void setExperienceMode(const QString& mode);
    void enableExperienceModeControls(bool on);
    void setExperienceMinimumImageQuailty(int quality);
    void enableExperienceMinImageQualityControls(bool on);
    void setExperienceMinimumUpdateRate(int rate);
    void enableExperienceMinUpdateRateControls(bool on);
    void muteAudio(bool muted);
    void muteMicrophone(bool muted);
    void setStereo(bool on);
    void setAudioFollowsFocus(bool on);
    void setAudioQuality(int index);
    void enableMuteControl(bool on);
    void enableAudioStereoControl(bool on);
    void enableAudioFocusFollowsControl(bool on);
    void enableAudioQualityControl(bool on);
    void enableAudioControls(bool on);
    void enableMicControls(bool on);
    void enableMuteMicControl(bool on);
    void setUsbIsEnabled(bool on);
    void populateRemoteUSBHosts();
    void setActiveUsbSession(int index);
    void enableUsbIsEnabled(bool on);
    void enableActiveUsbSession(bool on);
    void enableUsbControls(bool on);
    void setNetworkErrorTimeout(int seconds);
    void setNetworkWarningTimeout(int seconds);
    void setNetworkDialogTimeout(int seconds);
    void enableNetworkTimeout(bool on);
    void enableNetworkErrorTimeout(bool on);
    void enableNetworkWarningTimeout(bool on);
    void enableNetworkDialogTimeout(bool on);
    void enableHotkeysControls(bool on);
    void setHotkeysKeyRepeat(bool on);
    void enableHotkeysKeyRepeat(bool on);
    void setHotkeysSendCtrlAltEndAsCtrlAltDelete(bool on);
    void enableHotkeysSendCtrlAltEndAsCtrlAltDelete(bool on);
    void setHotkeysSendFirstKey(bool on);
    void enableHotkeysSendFirstKey(bool on);
    void setHotkeysSetupModeSequence(QString sequence);
    void enableHotkeysSetupModeSequence(bool on);
    void setClipboardIsEnabled(bool on);
    void enableClipboardIsEnabled(bool on);
    void enableClipboardControls(bool on);
    void setFileLogging(bool on);
    void enableFileLogging(bool on);
    void setLogFilename(QString path);
    void enableLogFilename(bool on);
    void setMaxLogFileSize(int kilobytes);
    void enableMaxLogFileSize(bool on);
    void setLogLevel(QString level);
    void enableLogLevel(bool on);
    void enableLoggingControls(bool on);
    void setColorizer(bool on);
    void enableColorizer(bool on);
    void enableStatsControls(bool on);
    void setBrowserName(QString browser);

public slots:
    // Setup Mode on or off: the Setup Mode button follows.
    void slotQuasiMode(bool on);
    void slotConnectToSender();
    void slotAbout();
    void slotHelp();
    void slotConnectAll();
    void slotDisconnectAll();
    void slotSetDirectoryFile();
    void slotCommandModeButtonToggled(bool on);
    void slotMoveStatusWidget(bool optionsOpen);
    void slotSetDefaultQuasiSequence();
    void slotLogfileInputLostFocus();
    void slotClearLogFile();
    void slotViewLogFile();
    void slotRecentSendersProp(const ZyrUtilities::QProperty& property);

protected:
    // A VrxStatusEvent goes to the status line; other events are ignored.
    void customEvent(QEvent* event) override;
    // With sessions connected, asks before the receiver stops.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Construction, in order (VrxMainUI.cpp).
    void setupMainWidget();
    void setupPolicies();
    void createStatusWidget();
    void setupControlPanelButtons();
    void setupHostBox();
    void setupGeneralUI();
    void setupExperienceUI();
    void setupHelpBrowser();
    void setupAudioControlUI();
    void setupUsbControlUI();
    void setupNetworkTimeoutsUI();
    void setupHotkeysUI();
    void setupClipboardUI();
    void setupLoggingUI();
    void setupStatsUI();

    // Behaviour (VrxMainUIActions.cpp).
    static bool isDirectoryMode();
    static bool isPlainMode();
    static QString resourcePath(const char* name);
    // Translated in the context every user-visible text of the receiver uses.
    static QString translated(const char* text);
    // Entries 0 to max - 1 of list as the host box's items, after the old ones.
    void fillHostBox(const std::vector<std::string>& list, int max);
    void launchHelp();
    void createAboutDialog();
    void useBrowser(const QString& browser);
    QString questionText(int sessions) const;

    QString m_connectingHost;
    AboutDialogManager* m_aboutDialog = nullptr;
    StatusWidget* m_statusWidget = nullptr;
    IUiDirector* m_uiDirector;
    ZyrUtilities::HelpViewer* m_helpViewer = nullptr;
    UserProperties* m_properties;
    QMetaObject::Connection m_returnConnects;
    QMetaObject::Connection m_releaseConnects;
};

} // namespace Receiver
