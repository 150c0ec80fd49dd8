/*
 * Declares a window that answers the panel's operations in two ways: the connect flow and the
 * statistics are kept as plain fields with getters, while the setting operations are written as
 * text to one ordered list. The setting overrides pass their own name and argument to record, and
 * last reads the newest argument back by that name. Nearly nothing reaches a real widget; only the
 * status label shows what arrives. Clearing the list forgets the setting calls but leaves the
 * fields as they are.
 */
#pragma once

#include "IControlPanelSettings.h"

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>

namespace Receiver {

class IUiDirector;

// STAND-IN for the control panel until it is built: a plain window with the
// product name and the status line (plain text), and the operations the UI
// director and the setting handlers call, which it records so tests can read
// them. Closing it asks the director for the orderly stop. GUI thread only; the
// director owns it.
class ControlPanelStandIn final : public QWidget, public IControlPanelSettings
{
public:
    // The director is held by reference and used when the window is closed, so it must outlive
    // this object.
    explicit ControlPanelStandIn(IUiDirector& director);

    // Connect flow (a connect starts the busy state; the result ends it).
    void beginConnect(const std::string& host);
    // Success and failure both just end the busy state; the connect and disconnect flags do not
    // follow from it and must be set by their own calls.
    void connected() { m_isBusy = false; }
    void connectFailed() { m_isBusy = false; }
    // This stores a flag only: there is no button to enable or disable, and beginConnect does not
    // look at it.
    void enableConnect(bool on) { m_isConnectEnabled = on; }
    void enableDisconnect(bool on) { m_isDisconnectEnabled = on; }
    // Keeps one flag, true only when connected is true and returnConnects is false.
    void setupConnectSignals(bool connected, bool returnConnects);
    // The first three values replace the old ones at each call, even when they are zero;
    // compression is replaced only by a positive value.
    void updateStats(double bandwidth, int updates, int copies, double compression);
    void slotQuasiMode(bool on) { m_isQuasiMode = on; }

    // The setting widgets (IControlPanelSettings): each call is recorded.
    // General tab.
    void alwaysPromptCredentials(bool on) override { record(__func__, on); }
    // __func__ is the bare method name without its class, so the method's own name becomes the key
    // for last. Renaming an override also changes the text that callers of last and settingCalls
    // must look for.
    void enableAlwaysPromptCredentials(bool on) override { record(__func__, on); }
    void setGlobalImageUpdates(bool on) override { record(__func__, on); }
    void enableGlobalImageUpdates(bool on) override { record(__func__, on); }
    void setMatchReceiverResolution(bool on) override { record(__func__, on); }
    void enableMatchReceiverResolution(bool on) override { record(__func__, on); }
    void setMatchPhysicalDisplays(bool on) override { record(__func__, on); }
    void enableMatchPhysicalDisplays(bool on) override { record(__func__, on); }
    void setAutoShowToolbar(bool on) override { record(__func__, on); }
    void enableAutoShowToolbar(bool on) override { record(__func__, on); }
    // Image quality and the Experience group.
    void setFixedImageQuality(int quality) override { record(__func__, quality); }
    void enableFixedImageQuality(bool on) override { record(__func__, on); }
    void setBoost(bool on) override { record(__func__, on); }
    void enableBoost(bool on) override { record(__func__, on); }
    void enableExperienceControls(bool on) override { record(__func__, on); }
    void setExperienceMode(const QString& mode) override { record(__func__, mode); }
    void enableExperienceModeControls(bool on) override { record(__func__, on); }
    // The entry carries this exact spelling, so last must be asked for
    // "setExperienceMinimumImageQuailty".
    void setExperienceMinimumImageQuailty(int quality) override { record(__func__, quality); }
    void enableExperienceMinImageQualityControls(bool on) override { record(__func__, on); }
    void setExperienceMinimumUpdateRate(int rate) override { record(__func__, rate); }
    void enableExperienceMinUpdateRateControls(bool on) override { record(__func__, on); }
    // Audio and microphone.
    void muteAudio(bool muted) override { record(__func__, muted); }
    void muteMicrophone(bool muted) override { record(__func__, muted); }
    void setStereo(bool on) override { record(__func__, on); }
    void setAudioFollowsFocus(bool on) override { record(__func__, on); }
    // The index is recorded as a decimal number without a range check: setAudioQuality(2) becomes
    // "setAudioQuality(2)".
    void setAudioQuality(int index) override { record(__func__, index); }
    void enableMuteControl(bool on) override { record(__func__, on); }
    void enableAudioStereoControl(bool on) override { record(__func__, on); }
    void enableAudioFocusFollowsControl(bool on) override { record(__func__, on); }
    void enableAudioQualityControl(bool on) override { record(__func__, on); }
    void enableAudioControls(bool on) override { record(__func__, on); }
    void enableMicControls(bool on) override { record(__func__, on); }
    // USB.
    void setUsbIsEnabled(bool on) override { record(__func__, on); }
    // Besides its entry in the list this call raises a counter, so the number of rebuilds is still
    // known after clearSettingCalls.
    void populateRemoteUSBHosts() override;
    void setActiveUsbSession(int index) override { record(__func__, index); }
    void enableUsbIsEnabled(bool on) override { record(__func__, on); }
    void enableActiveUsbSession(bool on) override { record(__func__, on); }
    void enableUsbControls(bool on) override { record(__func__, on); }
    // Network time-outs, in seconds.
    void setNetworkErrorTimeout(int seconds) override { record(__func__, seconds); }
    void setNetworkWarningTimeout(int seconds) override { record(__func__, seconds); }
    void setNetworkDialogTimeout(int seconds) override { record(__func__, seconds); }
    void enableNetworkTimeout(bool on) override { record(__func__, on); }
    void enableNetworkErrorTimeout(bool on) override { record(__func__, on); }
    void enableNetworkWarningTimeout(bool on) override { record(__func__, on); }
    void enableNetworkDialogTimeout(bool on) override { record(__func__, on); }
    // Hot keys.
    void enableHotkeysControls(bool on) override { record(__func__, on); }
    void setHotkeysKeyRepeat(bool on) override { record(__func__, on); }
    void enableHotkeysKeyRepeat(bool on) override { record(__func__, on); }
    void setHotkeysSendCtrlAltEndAsCtrlAltDelete(bool on) override { record(__func__, on); }
    void enableHotkeysSendCtrlAltEndAsCtrlAltDelete(bool on) override { record(__func__, on); }
    void setHotkeysSendFirstKey(bool on) override { record(__func__, on); }
    void enableHotkeysSendFirstKey(bool on) override { record(__func__, on); }
    // Text arguments are recorded as given, without quotes or escapes; an empty sequence gives
    // "setHotkeysSetupModeSequence()".
    void setHotkeysSetupModeSequence(QString sequence) override { record(__func__, sequence); }
    void enableHotkeysSetupModeSequence(bool on) override { record(__func__, on); }
    // Clipboard.
    void setClipboardIsEnabled(bool on) override { record(__func__, on); }
    void enableClipboardIsEnabled(bool on) override { record(__func__, on); }
    void enableClipboardControls(bool on) override { record(__func__, on); }
    // Logging (the size in kilobytes).
    void setFileLogging(bool on) override { record(__func__, on); }
    void enableFileLogging(bool on) override { record(__func__, on); }
    void setLogFilename(QString path) override { record(__func__, path); }
    void enableLogFilename(bool on) override { record(__func__, on); }
    void setMaxLogFileSize(int kilobytes) override { record(__func__, kilobytes); }
    void enableMaxLogFileSize(bool on) override { record(__func__, on); }
    void setLogLevel(QString level) override { record(__func__, level); }
    void enableLogLevel(bool on) override { record(__func__, on); }
    void enableLoggingControls(bool on) override { record(__func__, on); }
    // Statistics.
    void setColorizer(bool on) override { record(__func__, on); }
    void enableColorizer(bool on) override { record(__func__, on); }
    void enableStatsControls(bool on) override { record(__func__, on); }
    // Help: the browser the help viewer starts.
    void setBrowserName(QString browser) override { record(__func__, browser); }

    // What the panel was told, for tests.
    const QStringList& statusTexts() const { return m_statusTexts; }
    // Read from the label itself rather than from the history, so it shows what the window
    // displays; it is empty until the first status event.
    QString statusLine() const { return m_statusLine->text(); }
    Qt::TextFormat statusFormat() const { return m_statusLine->textFormat(); }
    bool isBusy() const { return m_isBusy; }
    bool isConnectEnabled() const { return m_isConnectEnabled; }
    bool isDisconnectEnabled() const { return m_isDisconnectEnabled; }
    // Anything but a recorded "false" counts as enabled. With no call on record last gives null,
    // so the answer is true at the start and again after clearSettingCalls.
    bool isNetworkTimeoutEnabled() const { return last("enableNetworkTimeout") != "false"; }
    bool connectSignalsConnected() const { return m_connectSignalsConnected; }
    // Counts since construction; nothing resets it.
    int usbHostsRebuilt() const { return m_usbHostsRebuilt; }
    double statsBandwidth() const { return m_statsBandwidth; }
    int statsUpdates() const { return m_statsUpdates; }
    int statsCopies() const { return m_statsCopies; }
    // Gives -1.0 until the first positive ratio arrives, which tells "no value yet" from a real
    // one.
    double statsCompression() const { return m_statsCompression; }
    bool isQuasiMode() const { return m_isQuasiMode; }
    // The setting-widget calls in order, each as "operation(argument)" (true and
    // false for flags), and the last argument given to one operation (null when
    // it was never called).
    const QStringList& settingCalls() const { return m_settingCalls; }
    QString last(const char* operation) const;
    // Afterwards last returns null for every operation until it is called again; status texts,
    // flags and statistics stay.
    void clearSettingCalls() { m_settingCalls.clear(); }

protected:
    // A VrxStatusEvent puts its text on the status line.
    void customEvent(QEvent* event) override;
    // Does not let the window close by itself; it asks the director to stop the receiver.
    void closeEvent(QCloseEvent* event) override;

private:
    // Without its own overload a bool would be promoted to int and recorded as 1 or 0 instead of
    // "true" or "false".
    void record(const char* operation, bool value);
    void record(const char* operation, int value);
    // Pass a QString here, not a string literal: a const char* converts to bool more readily than
    // to QString, so a literal would pick the flag overload and be recorded as "true".
    void record(const char* operation, const QString& value);

    IUiDirector& m_director;
    // A child of this window, which Qt deletes along with it.
    QLabel* m_statusLine;
    // Every status text since construction, oldest first; it is never trimmed.
    QStringList m_statusTexts;
    // Order matters, because last searches from the end and so returns the newest of several calls
    // to one operation.
    QStringList m_settingCalls;
    bool m_isBusy = false;
    // The starting state is that of a receiver without a session: connecting is allowed,
    // disconnecting is not.
    bool m_isConnectEnabled = true;
    bool m_isDisconnectEnabled = false;
    bool m_connectSignalsConnected = false;
    bool m_isQuasiMode = false;
    int m_usbHostsRebuilt = 0;
    double m_statsBandwidth = 0.0;
    int m_statsUpdates = 0;
    int m_statsCopies = 0;
    // Negative means that no positive ratio has been reported yet.
    double m_statsCompression = -1.0;
};

} // namespace Receiver
