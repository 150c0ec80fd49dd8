#pragma once

#include "ControlForm.h"
#include "IControlPanelSettings.h"

#include <QMetaObject>
#include <QString>

#include <functional>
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
// (IControlPanelSettings) and the connect operations below. The host box keeps the
// recent senders in plain mode and shows the directory in the directory modes.
// Texts from senders, users and directories are shown as plain text.
//
// Threads: GUI thread only; status texts from other threads arrive as posted
// VrxStatusEvents. Ownership: the director creates it (no parent) after its
// handlers, owns it and deletes it; the panel owns its widgets, the status line,
// the about box, the help viewer and the volume control. The log file viewer is
// process-wide.
class VrxMainUI final : public ControlForm, public IControlPanelSettings
{
    Q_OBJECT

public:
    VrxMainUI(IUiDirector* director, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VrxMainUI() override;

    // How the panel reaches the sender directory of the two directory modes: the
    // application installs it (the directory lives in a library that depends on
    // the director's). GUI thread, before the panel is made; none: no directory.
    static void setDirectorySource(std::function<Directory*()> source);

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

    // ---- the setting widgets (IControlPanelSettings) ----
    void alwaysPromptCredentials(bool on) override;
    void enableAlwaysPromptCredentials(bool on) override;
    void setGlobalImageUpdates(bool on) override;
    void enableGlobalImageUpdates(bool on) override;
    void setMatchReceiverResolution(bool on) override;
    void enableMatchReceiverResolution(bool on) override;
    void setMatchPhysicalDisplays(bool on) override;
    void enableMatchPhysicalDisplays(bool on) override;
    void setAutoShowToolbar(bool on) override;
    void enableAutoShowToolbar(bool on) override;
    void setFixedImageQuality(int quality) override;
    void enableFixedImageQuality(bool on) override;
    void setBoost(bool on) override;
    void enableBoost(bool on) override;
    void enableExperienceControls(bool on) override;
    void setExperienceMode(const QString& mode) override;
    void enableExperienceModeControls(bool on) override;
    void setExperienceMinimumImageQuailty(int quality) override;
    void enableExperienceMinImageQualityControls(bool on) override;
    void setExperienceMinimumUpdateRate(int rate) override;
    void enableExperienceMinUpdateRateControls(bool on) override;
    void muteAudio(bool muted) override;
    void muteMicrophone(bool muted) override;
    void setStereo(bool on) override;
    void setAudioFollowsFocus(bool on) override;
    void setAudioQuality(int index) override;
    void enableMuteControl(bool on) override;
    void enableAudioStereoControl(bool on) override;
    void enableAudioFocusFollowsControl(bool on) override;
    void enableAudioQualityControl(bool on) override;
    void enableAudioControls(bool on) override;
    void enableMicControls(bool on) override;
    void enableMuteMicControl(bool on);
    void setUsbIsEnabled(bool on) override;
    void populateRemoteUSBHosts() override;
    void setActiveUsbSession(int index) override;
    void enableUsbIsEnabled(bool on) override;
    void enableActiveUsbSession(bool on) override;
    void enableUsbControls(bool on) override;
    void setNetworkErrorTimeout(int seconds) override;
    void setNetworkWarningTimeout(int seconds) override;
    void setNetworkDialogTimeout(int seconds) override;
    void enableNetworkTimeout(bool on) override;
    void enableNetworkErrorTimeout(bool on) override;
    void enableNetworkWarningTimeout(bool on) override;
    void enableNetworkDialogTimeout(bool on) override;
    void enableHotkeysControls(bool on) override;
    void setHotkeysKeyRepeat(bool on) override;
    void enableHotkeysKeyRepeat(bool on) override;
    void setHotkeysSendCtrlAltEndAsCtrlAltDelete(bool on) override;
    void enableHotkeysSendCtrlAltEndAsCtrlAltDelete(bool on) override;
    void setHotkeysSendFirstKey(bool on) override;
    void enableHotkeysSendFirstKey(bool on) override;
    void setHotkeysSetupModeSequence(QString sequence) override;
    void enableHotkeysSetupModeSequence(bool on) override;
    void setClipboardIsEnabled(bool on) override;
    void enableClipboardIsEnabled(bool on) override;
    void enableClipboardControls(bool on) override;
    void setFileLogging(bool on) override;
    void enableFileLogging(bool on) override;
    void setLogFilename(QString path) override;
    void enableLogFilename(bool on) override;
    void setMaxLogFileSize(int kilobytes) override;
    void enableMaxLogFileSize(bool on) override;
    void setLogLevel(QString level) override;
    void enableLogLevel(bool on) override;
    void enableLoggingControls(bool on) override;
    void setColorizer(bool on) override;
    void enableColorizer(bool on) override;
    void enableStatsControls(bool on) override;
    void setBrowserName(QString browser) override;

    // What the panel holds, for the director and tests.
    StatusWidget& statusWidget() const { return *m_statusWidget; }
    AboutDialogManager* aboutDialog() const { return m_aboutDialog; }
    const QString& connectingHost() const { return m_connectingHost; }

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
    static Directory* directory();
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
