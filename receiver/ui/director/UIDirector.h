#pragma once

#include "ActiveObj.h"
#include "Exception.h"
#include "Logger.h"
#include "IUiDirector.h"
#include "StatsAccumulator.h"
#include "UIDirectorHandler.h"
#include "WindowSelectWidget.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSplashScreen;
class QTimer;

namespace Receiver {

class AudioSession;
class ClipboardSession;
class DisplayModel;
class IReceiverApplication;
class MicSession;
class UserProperties;
class VrxMainUI;

// The one UI director: creates and owns the sessions, one window per session, the
// control panel and the global setting handlers; keeps every per-session object in
// tables keyed by the session number (walked in ascending number); turns session
// reports into status texts, catalogue messages and window changes; asks the user
// for credentials, PAM answers and new passwords.
//
// Threads: created, used and deleted on the GUI thread. Session reports arrive on
// the emitting thread (direct connections): the relay slots only post records to
// the director, the prompt slots run on the asking worker thread and wait for the
// GUI thread, everything else runs on the GUI thread. No lock of its own.
// Ownership: the application creates it after Qt and Ice are up and deletes it
// after the event loop; it deletes its sessions, windows and control panel.
class UIDirector final : public IUiDirector, public ZyrUtilities::ActiveObj
{
    Q_OBJECT

public:
    UIDirector(int sessionCount, QObject* parent, IReceiverApplication* application);
    // Ends every session (endAllSessions: so no Ice thread draws any more), then
    // deletes the windows, the control panel and the sessions.
    ~UIDirector() override;
    // The shutdown's disconnect step (GUI thread): ends every waiting prompt as
    // cancelled, disconnects every connected session and stops every connect or
    // reconnect in progress (waiting for its thread's end), so that no session
    // links up once Ice has stopped. Unlike disconnectAll, no session is left
    // connecting.
    void endAllSessions();

    // ---- plain operations (IUiDirector) ----
    void createReceiverPluginController() override {}
    IReceiverSession* createSession() override;
    void activateSession(IReceiverSession& session) override;
    void deactivateSession(IReceiverSession& session) override;
    IReceiverSession* getSession(int number) const override;
    std::vector<IReceiverSession*> getSessions() const override;
    DisplayViewWindow* getDisplayViewWindow(int number) const override;
    void setHostnames(const std::vector<std::string>& hosts) override;
    QString sessionHostname(int number) override;
    void connectToSender(const std::string& host) override;
    void connectToSender(IReceiverSession& session, const std::string& host) override;
    void connectAll() override;
    void disconnectAll() override;
    void disconnect(DisplayViewWindow* window) override;
    void sendCtrlAltDel(DisplayViewWindow* window) override;
    void enableQuasiMode(bool on) override;
    void showMenubars(bool show) override;
    void showMainUI() override;
    int countActiveSessions() override;
    int countConnectingSessions() override;
    int countAllSessions() const override { return static_cast<int>(m_sessions.size()); }
    bool isConnected(DisplayView* view) override;
    void showControlPanel() override;
    void hideControlPanel() override;
    void showErrorDialogs() override;
    void hideErrorDialogs() override;
    void stopReceiver() override;

    // ---- handler getters ----
    UIDirectorHandlerBool* getIsAlwaysPromptCredentialsEnabledHandler() override { return m_isAlwaysPromptCredentialsEnabledHandler.get(); }
    UIDirectorHandlerBool* getIsGlobalImageUpdateEnabledHandler() override { return m_isGlobalImageUpdateEnabledHandler.get(); }
    UIDirectorHandlerBool* getIsMatchReceiverResolutionEnabledHandler() override { return m_isMatchReceiverResolutionEnabledHandler.get(); }
    UIDirectorHandlerBool* getIsMatchReceiverPhysicalDisplaysEnabledHandler() override { return m_isMatchReceiverPhysicalDisplaysEnabledHandler.get(); }
    UIDirectorHandlerBool* getIsAutoMenubarEnabledHandler() override { return m_isAutoMenubarEnabledHandler.get(); }
    UIDirectorHandlerBool* getExperienceIsMutableHandler() override { return m_experienceIsMutableHandler.get(); }
    UIDirectorHandlerString* getExperienceModeHandler() override { return m_experienceModeHandler.get(); }
    UIDirectorHandlerInt* getExperienceMinImageQualityHandler() override { return m_experienceMinImageQualityHandler.get(); }
    UIDirectorHandlerInt* getExperienceMinUpdateRateHandler() override { return m_experienceMinUpdateRateHandler.get(); }
    UIDirectorHandlerBool* getAudioIsMutableHandler() override { return m_audioIsMutableHandler.get(); }
    UIDirectorHandlerBool* getAudioIsEnabledHandler() override { return m_audioIsEnabledHandler.get(); }
    UIDirectorHandlerBool* getAudioIsInStereoHandler() override { return m_audioIsInStereoHandler.get(); }
    UIDirectorHandlerBool* getAudioIsFollowsFocusEnabledHandler() override { return m_audioIsFollowsFocusEnabledHandler.get(); }
    UIDirectorHandlerInt* getAudioQualityHandler() override { return m_audioQualityHandler.get(); }
    UIDirectorHandlerBool* getMicIsMutableHandler() override { return m_micIsMutableHandler.get(); }
    UIDirectorHandlerBool* getMicIsEnabledHandler() override { return m_micIsEnabledHandler.get(); }
    UIDirectorHandlerBool* getUsbIsEnabledHandler() override { return m_usbIsEnabledHandler.get(); }
    UIDirectorHandlerInt* getUsbActiveSessionHandler() override { return m_usbActiveSessionHandler.get(); }
    UIDirectorHandlerBool* getNetworkTimeoutIsMutableHandler() override { return m_networkTimeoutIsMutableHandler.get(); }
    UIDirectorHandlerInt* getNetworkTimeoutErrorHandler() override { return m_networkTimeoutErrorHandler.get(); }
    UIDirectorHandlerInt* getNetworkTimeoutWarningHandler() override { return m_networkTimeoutWarningHandler.get(); }
    UIDirectorHandlerInt* getNetworkTimeoutDialogHandler() override { return m_networkTimeoutDialogHandler.get(); }
    UIDirectorHandlerBool* getHotkeysIsMutableHandler() override { return m_hotkeysIsMutableHandler.get(); }
    UIDirectorHandlerBool* getHotkeysIsKeyRepeatEnabledHandler() override { return m_hotkeysIsKeyRepeatEnabledHandler.get(); }
    UIDirectorHandlerBool* getHotkeysIsSendFirstKeyInSequenceEnabledHandler() override { return m_hotkeysIsSendFirstKeyInSequenceEnabledHandler.get(); }
    UIDirectorHandlerBool* getHotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler() override { return m_hotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler.get(); }
    UIDirectorHandlerString* getHotkeysSetupModeSequenceHandler() override { return m_hotkeysSetupModeSequenceHandler.get(); }
    UIDirectorHandlerBool* getClipboardIsMutableHandler() override { return m_clipboardIsMutableHandler.get(); }
    UIDirectorHandlerBool* getClipboardIsEnabledHandler() override { return m_clipboardIsEnabledHandler.get(); }
    UIDirectorHandlerBool* getLogIsFileLoggerEnabledHandler() override { return m_logIsFileLoggerEnabledHandler.get(); }
    UIDirectorHandlerString* getLogFilenameHandler() override { return m_logFilenameHandler.get(); }
    UIDirectorHandlerInt* getLogMaxFileSizeHandler() override { return m_logMaxFileSizeHandler.get(); }
    UIDirectorHandlerString* getLogLevelHandler() override { return m_logLevelHandler.get(); }
    UIDirectorHandlerBool* getStatsIsMutableHandler() override { return m_statsIsMutableHandler.get(); }
    UIDirectorHandlerBool* getStatsIsColorizerEnabledHandler() override { return m_statsIsColorizerEnabledHandler.get(); }
    UIDirectorHandlerBool* getBordersHandler() override { return m_bordersHandler.get(); }
    UIDirectorHandlerBool* getSnapHandler() override { return m_snapHandler.get(); }
    UIDirectorHandlerInt* getImageCodecQualityHandler() override { return m_imageCodecQualityHandler.get(); }
    UIDirectorHandlerBool* getImageCodecIsMutableHandler() override { return m_imageCodecIsMutableHandler.get(); }
    UIDirectorHandlerBool* getImageCodecIsBoostEnabledHandler() override { return m_imageCodecIsBoostEnabledHandler.get(); }
    UIDirectorHandlerString* getAuthenticatorIdHandler() override { return m_authenticatorIdHandler.get(); }

    // The control panel. GUI thread.
    VrxMainUI* controlPanel() const { return m_controlPanel; }

    // ---- what the setting handlers reach (GUI thread; nothing is owned by the
    // caller; tables keyed and walked by ascending session number) ----
    const std::map<int, DisplayViewWindow*>& windows() const { return m_windows; }
    const std::map<int, DisplayView*>& views() const { return m_views; }
    // The channel tables hold only wrappers their session still has: a session's
    // entries go when it reports its disconnect (slotDisconnected, before the
    // wrappers go) and before the director asks it to reconnect.
    const std::map<int, AudioSession*>& audioSessions() const { return m_audioSessions; }
    const std::map<int, MicSession*>& micSessions() const { return m_micSessions; }
    const std::map<int, ClipboardSession*>& clipboardSessions() const { return m_clipboardSessions; }
    // The session window that has the focus, or null; the session it shows (-1
    // for a window the director does not hold).
    DisplayViewWindow* focusedWindow() const { return m_focusedWindow; }
    int sessionNumberOf(DisplayViewWindow* window) const;
    // Setup Mode keys 0x30 to 0x42; of them the digits 1 to 9 and the colon
    // bring the window of session 0 to 9 forward, when it is connected.
    static bool isNumericKey(int key);
    void handleNumericQuasiKey(int key);

public slots:
    void slotQuasiMode(bool on) override;
    void slotQuasiKey(int key) override;
    void slotSaveDisplayViewWindowPositions() override;
    void slotConnected(IReceiverSession& session) override;
    void slotReconnected(IReceiverSession& session) override;
    void slotConnectionError(IReceiverSession& session) override;
    void slotDisconnectBySender(IReceiverSession& session) override;
    void slotReconnect(IReceiverSession& session, const std::string& reconnectInfo) override;
    void slotDisconnecting(IReceiverSession& session) override;
    void slotDisconnected(IReceiverSession& session) override;
    void slotNotAuthenticatedException(IReceiverSession& session) override;
    void slotNotAuthorizedException(IReceiverSession& session) override;
    void slotAuthenticationCancelled(IReceiverSession& session) override;
    void slotUnableToConnect(IReceiverSession& session) override;
    void slotRaskConsoleEnabledException(IReceiverSession& session) override;
    // A cancelled or expired prompt (or one abandoned at shutdown) leaves
    // response as it was.
    void slotGetPamResponse(IReceiverSession& session, const PamMessage& message, std::string& response) override;
    void slotGetUsernamePassword(IReceiverSession& session, std::string host, bool& ok, std::string& user,
                                 std::string& password) override;
    void slotAuthorizing(IReceiverSession& session) override;
    void slotAuthenticating(IReceiverSession& session) override;
    void slotDnsLookupFailed(IReceiverSession& session) override;
    void slotConnectTimeout(IReceiverSession& session) override;
    void destroySplashScreen() override;
    void displaySplashScreen(const QPixmap& picture) override;
    void slotUpdateStats() override;
    void slotCycleSessionWindows() override;
    void slotSelectWindow(DisplayView* view) override;
    void slotFocusIn(DisplayView* view) override;
    void slotSetRecentWindowPositions(const ZyrUtilities::QProperty&) override {}

    virtual UIDirectorHandlerString* getClipboardFilterStringHandler() { return m_clipboardFilterStringHandler.get(); }
    // Worker thread (never the GUI thread): the password-change prompt.
    virtual void slotGetNewPassword(IReceiverSession& session, std::string host, bool& ok, std::string& user,
                                    std::string& oldPassword, std::string& newPassword);
    // Connect thread: the outcome messages of a password change (waits for the user).
    virtual void slotPasswordChangeRequired(IReceiverSession& session);
    virtual void slotPasswordChangeFailure(IReceiverSession& session);
    virtual void slotOldPasswordInvalid(IReceiverSession& session);
    virtual void slotNewPasswordTooShort(IReceiverSession& session);
    virtual void slotConnectionWarningColorProp(const ZyrUtilities::QProperty& property);
    // Whether any session is connected.
    virtual bool isConnected();

    // Timer: forgets the global credentials once no session is connecting.
    void slotDisableGlobalUsernamePassword();
    // Any thread: post their records.
    void slotCodecChanged(IReceiverSession& session);
    void slotExperienceModeNotSupported(IReceiverSession& session);

protected:
    void customEvent(QEvent* event) override;
    // Pushes every current value and mutability flag into the handlers, in the
    // order the control panel is filled; the four tabs push their own.
    virtual void initControlPanelProperties();
    // Pushes the window settings (borders, snap and their buttons) into a new window.
    virtual void initDisplayViewProperties(DisplayViewWindow* window);
    virtual void initHotkeysTabProperties();
    virtual void initClipboardTabProperties();
    virtual void initLoggingTabProperties();
    virtual void initStatsTabProperties();
    // Adds the per-session settings of session n that the director and the
    // prompts read; one that already exists keeps its value.
    void createPerSessionProperties(int n);
    // Binds every setting to its handler (values to slotPropertyHandler, flags to
    // slotIsMutablePropertyHandler) and the director's own settings and timer,
    // then fills the control panel; doDeactivate removes every binding again.
    void doActivate() override;
    void doDeactivate() override;
    void doRemoveCircularDependencies() override {}

private:
    void initUI();
    void initSessions(int sessionCount);
    void initStats();
    void initSessionSignals(int number);

    // Status texts and session-report handling (GUI thread).
    void postStatus(const QString& text, bool keep);
    void connectFailed(const char* statusText, int errorId);
    void handleDisconnectBySenderEvent(int number);
    void handleReconnectEvent(int number, const QString& reconnectInfo);
    void handleConnectionErrorEvent(int number);
    void handleDisconnectingEvent(int number, const QString& host);
    void handleDisconnectedEvent(int number, const QString& host);
    void handleCodecChangedEvent();
    void handleExperienceModeNotSupportedEvent();
    void focusWindow(QWidget* window);
    // Deletes the open window picker at once (none may be open when a session goes).
    void closeWindowSelectWidget();
    // Audio following the focus: the speaker channel of session number on or off,
    // when that session is connected and has one.
    void switchFocusedAudio(int number, bool on);
    // A new session's view: the connection-warning colour and the hot-key settings.
    void initView(DisplayView& view);

    // After a connect or reconnect (GUI thread).
    void openChannelsAndUpdates(IReceiverSession& session);
    void enableConnectButtons();
    void createAudioSession(IReceiverSession& session);
    void createMicSession(IReceiverSession& session);
    void createKeybdMouseSession(IReceiverSession& session);
    void createUsbSession(IReceiverSession& session);
    void createClipboardSession(IReceiverSession& session);
    // Drops the session's entries from the channel tables (the wrappers are the session's).
    void forgetChannels(int number);
    void calcStats();

    // Settings: the setting of key (without the prefix), or null.
    ZyrUtilities::QProperty* setting(const std::string& key) const;
    ZyrUtilities::QProperty* sessionSetting(const char* templ, int number) const;
    bool boolSetting(const std::string& key, bool fallback) const;
    int intSetting(const std::string& key, int fallback) const;
    QString textSetting(const std::string& key) const;
    // Through the handler: the value of setting key (propertyHandler), or the
    // boolean flag setting flagKey (isMutablePropertyHandler). A missing setting is skipped.
    template <class H>
    void applyValue(H& handler, const std::string& key);
    template <class H>
    void applyMutable(H& handler, const std::string& flagKey);
    // applyValue, then applyMutable with the key's ".IsMutable" flag.
    template <class H>
    void applyValueAndFlag(H& handler, const std::string& key);
    // Binds the setting of key to slot (a SLOT() text) of receiver.
    void bind(const std::string& key, QObject* receiver, const char* slot);
    void bindValue(const std::string& key, QObject* handler);
    void bindFlag(const std::string& key, QObject* handler);
    void bindValueAndFlag(const std::string& key, QObject* handler);

    IReceiverApplication* m_application;
    VrxMainUI* m_controlPanel = nullptr;
    std::map<int, DisplayViewWindow*> m_windows;
    std::map<DisplayViewWindow*, int> m_windowNumbers;
    std::map<DisplayView*, DisplayViewWindow*> m_viewWindows;
    std::map<int, DisplayView*> m_views;
    std::map<int, DisplayModel*> m_models;
    std::map<int, IReceiverSession*> m_sessions;
    std::map<int, AudioSession*> m_audioSessions;
    std::map<int, MicSession*> m_micSessions;
    std::map<int, ClipboardSession*> m_clipboardSessions;
    std::map<int, QString> m_hostnames;
    std::map<int, std::shared_ptr<StatsAccumulator>> m_stats;
    QList<QObject*>* m_statusReceivers = nullptr;
    UserProperties* m_properties;
    QSplashScreen* m_splashScreen = nullptr;
    int m_activeSessionCount = 0;
    QElapsedTimer m_statsTime;
    QTimer* m_statsTimer = nullptr;
    QTimer* m_globalCredentialsTimer;
    bool m_isQuasiMode = false;
    bool m_isQuasiModeFromView = false;
    bool m_isMenubarToggled = false;
    DisplayViewWindow* m_focusedWindow = nullptr;
    QPointer<WindowSelectWidget> m_windowSelectWidget;
    unsigned int m_connectionWarningColor = 0;
    // The setting bindings of doActivate, in the order they were made.
    std::vector<QMetaObject::Connection> m_bindings;
    // Set when the main loop ends or the director goes: prompts still waiting end
    // as cancelled.
    std::shared_ptr<std::atomic<bool>> m_promptsAbandoned = std::make_shared<std::atomic<bool>>(false);

    std::shared_ptr<UIDirectorHandlerBool> m_isAlwaysPromptCredentialsEnabledHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_isGlobalImageUpdateEnabledHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_isMatchReceiverResolutionEnabledHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_isMatchReceiverPhysicalDisplaysEnabledHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_isAutoMenubarEnabledHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_experienceIsMutableHandler;
    std::shared_ptr<UIDirectorHandlerString> m_experienceModeHandler;
    std::shared_ptr<UIDirectorHandlerInt> m_experienceMinImageQualityHandler;
    std::shared_ptr<UIDirectorHandlerInt> m_experienceMinUpdateRateHandler;
    std::shared_ptr<UIDirectorHandlerString> m_browserNameHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_audioIsMutableHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_audioIsEnabledHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_audioIsInStereoHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_audioIsFollowsFocusEnabledHandler;
    std::shared_ptr<UIDirectorHandlerInt> m_audioQualityHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_micIsMutableHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_micIsEnabledHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_usbIsMutableHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_usbIsEnabledHandler;
    std::shared_ptr<UIDirectorHandlerInt> m_usbActiveSessionHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_networkDisconnectWarningGuiHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_networkTimeoutIsMutableHandler;
    std::shared_ptr<UIDirectorHandlerInt> m_networkTimeoutErrorHandler;
    std::shared_ptr<UIDirectorHandlerInt> m_networkTimeoutWarningHandler;
    std::shared_ptr<UIDirectorHandlerInt> m_networkTimeoutDialogHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_hotkeysIsMutableHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_hotkeysSetupModeHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_hotkeysGameModeHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_hotkeysIsKeyRepeatEnabledHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_hotkeysIsSendFirstKeyInSequenceEnabledHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_hotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler;
    std::shared_ptr<UIDirectorHandlerString> m_hotkeysSetupModeSequenceHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_clipboardIsMutableHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_clipboardIsEnabledHandler;
    std::shared_ptr<UIDirectorHandlerString> m_clipboardFilterStringHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_logIsMutableHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_logIsFileLoggerEnabledHandler;
    std::shared_ptr<UIDirectorHandlerString> m_logFilenameHandler;
    std::shared_ptr<UIDirectorHandlerInt> m_logMaxFileSizeHandler;
    std::shared_ptr<UIDirectorHandlerString> m_logLevelHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_statsIsMutableHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_statsIsColorizerEnabledHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_menubarHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_bordersHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_snapHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_imageCodecIsMutableHandler;
    std::shared_ptr<UIDirectorHandlerInt> m_imageCodecQualityHandler;
    std::shared_ptr<UIDirectorHandlerBool> m_imageCodecIsBoostEnabledHandler;
    std::shared_ptr<UIDirectorHandlerInt> m_maxImageUpdateRequestsHandler;
    std::shared_ptr<UIDirectorHandlerInt> m_parentProcessIdHandler;
    std::shared_ptr<UIDirectorHandlerString> m_authenticatorIdHandler;
};

// Through the handler's slots, so that a failure is logged and goes no further.
template <class H>
void UIDirector::applyValue(H& handler, const std::string& key)
{
    if (const ZyrUtilities::QProperty* p = setting(key))
        handler.slotPropertyHandler(*p);
}

template <class H>
void UIDirector::applyMutable(H& handler, const std::string& flagKey)
{
    if (const ZyrUtilities::QProperty* p = setting(flagKey))
        handler.slotIsMutablePropertyHandler(*p);
}

template <class H>
void UIDirector::applyValueAndFlag(H& handler, const std::string& key)
{
    applyValue(handler, key);
    applyMutable(handler, key + ".IsMutable");
}

} // namespace Receiver
