#pragma once

#include "IConnectionHost.h"
#include "IQueuedEventDispatcher.h"
#include "MorvikFontHandler.h"
#include "ResolutionSteps.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class ConnectionEndedEvent;
class GetCredentialsEvent;
class MorvikCustomEventQueue;
class MorvikDisclaimerDisplayDialog;
class MorvikForm;
class MorvikTopLineWidget;
class MorvikWidget_LineEdit_Password;
class QTimer;
class ReconnectEvent;

namespace ostrel_dovra_clientlib {
class CxConfiguration;
class CxSessionSettings;
} // namespace ostrel_dovra_clientlib

namespace ostrel_dovra_morvik {

class ConnectionManager;
class KeyActivityWatch;
class MorvikStatusDialog;

// The client's application object: owns the login window with its option
// tabs, the status and legal banner dialogs, the modal UI event queue and the
// connection manager, and receives every event that worker threads and other
// objects post to the user interface. Events of the modal kinds (errors,
// message boxes, banner, showing and hiding the login window and the status
// window) run through the queue one modal step at a time; all others are
// handled at once. It answers the screen questions of the process-wide
// services, brings the legal banner back after an idle time, and tears the
// user interface down when an auto-connect run has ended.
//
// It is the process's Qt application: one per process, made by the program on
// the GUI thread after the configuration, the internal settings and the
// assignment queue exist; never deleted while the process runs. Every function runs on
// the GUI thread except the four screen services, which worker threads call
// under the process mutex: they read values fixed at start-up and a copy of
// the spanning box's state.
//
// The login form and the Connect request are in MorvikApplicationLogin.cpp,
// the option tabs in MorvikApplicationOptions.cpp, the Display tab in
// MorvikApplicationDisplay.cpp, saving, loading and the receiver option lines
// in MorvikApplicationSettings.cpp.
class MorvikApplication final : public QApplication, public MorvikFontHandler, public IQueuedEventDispatcher,
                                public IConnectionHost
{
    Q_OBJECT

public:
    // argc and argv go to the Qt application and outlive the object, as does
    // the configuration (not owned).
    MorvikApplication(int& argc, char** argv, ostrel_dovra_clientlib::CxConfiguration* configuration);
    ~MorvikApplication() override;
    MorvikApplication(const MorvikApplication&) = delete;
    MorvikApplication& operator=(const MorvikApplication&) = delete;

    // Shows the banner (or posts the login window), connects at once when
    // Autodial is set, and runs the Qt event loop.
    int Run();
    void SaveMainFormGeometry();
    // A step of the modal event queue (IQueuedEventDispatcher).
    void DispatchQueuedEvent(QEvent* event) override;
    // The screen services of the process-wide services (any thread, under
    // the process mutex).
    void GetDesktopSize(unsigned* width, unsigned* height);
    void GetScreenSize(int* width, int* height);
    void GetScreenSizeForSpan(int* width, int* height, int span);
    void GetWorkArea(int* x, int* y, int* width, int* height);

    // IConnectionHost (the connection manager, GUI thread).
    std::vector<std::string> GetReceiverOptionLines() override;
    void ReloadSettings() override;
    void ResetAfterSession() override;

    // Deletes the connection objects, the dialogs and the login window (the
    // edge strip stays); later events find them gone and are ignored.
    void DestroyUi();
    QString GetMainWindowCaption() const;
    bool HasRdpClient() const { return !m_rdpClientVersion.empty(); }
    bool LocateRdpClient();
    void StopDisclaimerTimer();
    void RestartDisclaimerTimer();
    void ApplyCloseLock();
    void UpdateDesktopGeometry();

    // The login form (MorvikApplicationLogin.cpp).
    void SetMainWindowCaption(const QString& text);
    std::string GetPasswordFromUser(const std::string& prompt);
    std::string GetDomainUserName() const;

    // The option tabs (MorvikApplicationOptions.cpp, ...Display.cpp).
    void ShowSettingsInOptionTabs(const ostrel_dovra_clientlib::CxSessionSettings& settings);
    void ReadOptionTabs(ostrel_dovra_clientlib::CxSessionSettings& settings);
    void SelectOptionTab(const QString& name);
    bool IsReceiverInstalled() const;
    // Saving and loading (MorvikApplicationSettings.cpp).
    QString GetCommandLineValue(const QString& option) const;
    // True when the file was written.
    bool SaveOptions(const QString& path);

signals:
    // Emitted at the end of every UiVisibleEvent with its flag.
    void signalSetIsMainUiVisible(bool isVisible);

public slots:
    void exit();
    void onConnectButtonClicked();
    void onCancelButtonClicked();
    void onOptionsButtonClicked();
    void onUsernameTextChanged(const QString& text);
    void onPasswordTextChanged(const QString& text);
    void onPasswordReturnPressed();
    void onDomainReturnPressed();
    void onUsernameReturnPressed();
    void onOptionsTabDisplayToggled(bool on);
    void onOptionsTabAudioToggled(bool on);
    void onOptionsTabKeyboardToggled(bool on);
    void onOptionsTabDevicesToggled(bool on);
    void onOptionsTabTimersToggled(bool on);
    void onOptionsTabOtherToggled(bool on);
    void onOptionsTabSaveToggled(bool on);
    void onOptionsAudioMuteClicked();
    void onOptionsTimersClicked();
    void onOptionsUsbDevicesClicked();
    void onOptionsDisplayResolutionValueChanged(int index);
    bool onOptionsDisplayFullScreenClicked();
    void onOptionsDisplayShowBordersClicked();
    void onOptionsDisplaySnapToEdgeClicked();
    void onOptionsOtherLoadActivated(const QString& name);
    void onOptionsOtherProtocolActivated(const QString& text);
    void onDisclaimerTimeout();

protected:
    void customEvent(QEvent* event) override;

private:
    // Start-up (MorvikApplication.cpp).
    void BuildMainWindow();
    void ConnectSignals();
    void SetTabOrder();
    void setUiVisible(bool visible);
    bool isBannerToBeShown();
    void onHandleShowDisclaimerEvent();
    void onHandleHideMainFormEvent();
    void onHandleShowMainFormEvent();
    void onHandleShowStatusDialogEvent();
    void onHandleHideStatusDialogEvent();
    void post(QEvent* event);
    // DestroyUi; deferred: objects that may be on the stack go once control
    // is back in the event loop.
    void tearDown(bool deferred);

    // The login form (MorvikApplicationLogin.cpp).
    void SetupMainWindow();
    void onHandleConnectionEndedEvent(const ConnectionEndedEvent& event);
    void onHandleReconnectEvent(const ReconnectEvent& event);
    void onHandleNewConnectionEvent();
    void onHandleGetCredentialsEvent(GetCredentialsEvent& event);
    void pressConnect();
    void becomePasswordPrompt();

    // The option tabs (MorvikApplicationOptions.cpp).
    void BuildWindowTexts();
    void BuildDisplayTab();
    void BuildAudioTab();
    void BuildKeyboardTab();
    void BuildDevicesTab();
    void BuildTimersTab();
    void BuildOtherTab();
    void BuildSaveTab();
    void HideOptionPages();
    void ShowCurrentOptionPage();
    void ShowAudioSettings(const ostrel_dovra_clientlib::CxSessionSettings& settings);
    void ShowKeyboardSettings(const ostrel_dovra_clientlib::CxSessionSettings& settings);
    void ShowDeviceSettings(const ostrel_dovra_clientlib::CxSessionSettings& settings);
    void ShowTimerSettings(const ostrel_dovra_clientlib::CxSessionSettings& settings);
    void ShowOtherSettings(const ostrel_dovra_clientlib::CxSessionSettings& settings);
    void ReadAudioSettings(ostrel_dovra_clientlib::CxSessionSettings& settings);
    void ReadKeyboardSettings(ostrel_dovra_clientlib::CxSessionSettings& settings);
    void ReadDeviceSettings(ostrel_dovra_clientlib::CxSessionSettings& settings);
    void ReadTimerSettings(ostrel_dovra_clientlib::CxSessionSettings& settings);
    void ReadOtherSettings(ostrel_dovra_clientlib::CxSessionSettings& settings);
    void FillOptionControls();
    void SetRdpVersionDefaults();

    // The Display tab (MorvikApplicationDisplay.cpp).
    void BuildResolutionSteps();
    // True when step is not a valid step; reason then names the first failed check.
    bool ValidateResolutionStep(const std::string& step, std::string& reason);
    // True when m_resolutionSteps already holds exactly step.
    bool IsDuplicateResolutionStep(const std::string& step, std::string& reason);
    void acceptResolutionStep(const std::string& step);
    void rejectResolutionStep(const std::string& step, const std::string& reason);
    // The width and height of the step at index of m_resolutionSteps.
    void GetResolutionStepSize(int index, int* width, int* height);
    // index becomes that of the first step that occurs inside width "x" height.
    void FindResolutionStep(int width, int height, int& index);
    void ShowDisplaySettings(const ostrel_dovra_clientlib::CxSessionSettings& settings);
    void ReadDisplaySettings(ostrel_dovra_clientlib::CxSessionSettings& settings);
    int DisplayDepth() const;

    // Login fields and kiosk defaults (MorvikApplicationSettings.cpp).
    void FillLoginFields();
    void ApplyKioskLoginDefaults();

    MorvikForm* m_mainForm = nullptr;
    MorvikStatusDialog* m_statusDialog = nullptr;
    MorvikTopLineWidget* m_topLineWidget = nullptr;
    MorvikDisclaimerDisplayDialog* m_disclaimerDialog = nullptr;
    MorvikWidget_LineEdit_Password* m_passwordEdit = nullptr;
    MorvikCustomEventQueue* m_eventQueue = nullptr;
    int m_desktopWidth = 0;
    int m_desktopHeight = 0;
    int m_screenCount = 1;
    ConnectionManager* m_connectionManager = nullptr;
    ostrel_dovra_clientlib::CxConfiguration* m_configuration;
    int m_mainFormX = -1;
    int m_mainFormY = -1;
    int m_argc;
    char** m_argv;
    bool m_optionsVisible = false;
    QString m_currentOptionsTab;
    QStringList m_policyNames;
    ResolutionStepList m_resolutionSteps;
    QTimer* m_disclaimerTimer = nullptr;
    int m_cursorX = 0;
    int m_cursorY = 0;
    // Key presses in the login window since the idle time began (owned by
    // the timer).
    KeyActivityWatch* m_keyActivity = nullptr;
    std::string m_rdpClientVersion;
    int m_bordersChoice = 2;
    int m_snapChoice = 2;

    // The spanning box's state for the screen services of worker threads.
    std::atomic<bool> m_spanningChecked{false};
    // The event queue once taken out of service by DestroyUi: a modal step it
    // runs may still be on the stack, so it lives on until the destructor.
    std::unique_ptr<MorvikCustomEventQueue> m_retiredEventQueue;
};

} // namespace ostrel_dovra_morvik
