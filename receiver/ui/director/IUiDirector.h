#pragma once

#include "CSignal.h"
#include "UIDirectorHandler.h"

#include <IReceiverIntf.h>

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QPixmap;

namespace ZyrUtilities {
class QProperty;
}

namespace Receiver {

class DisplayView;
class DisplayViewWindow;
class IReceiverSession;

// The UI director as the application, the windows, the control panel and the
// automation servants see it: the one GUI-thread object that creates and owns the
// sessions, their windows and channels, and turns session events into status
// texts, messages and dialogs. Operations in their fixed order: plain operations,
// handler getters, Qt slots.
//
// Threads: every plain operation and getter on the GUI thread, except
// showControlPanel and hideControlPanel (any thread: they only post). The session
// slots are connected directly, so each runs on the thread that emits (see each).
// Ownership: the director owns every session, window, view and handler it hands
// out; callers never delete them, except a session taken out of service with
// deactivateSession, which then belongs to whoever asked for it (the automation
// session servant).
class IUiDirector : public QObject
{
    Q_OBJECT

public:
    // sessionCount is left to the implementation.
    IUiDirector(int sessionCount, QObject* parent);
    ~IUiDirector() override;

    // Fired with the number of every session created, under its own mutex.
    ZyrUtils::CSignal<int> m_sessionCreatedSignal;

    // ---- plain operations ----
    virtual void createReceiverPluginController() = 0;
    virtual IReceiverSession* createSession() = 0;
    virtual void activateSession(IReceiverSession& session) = 0;
    virtual void deactivateSession(IReceiverSession& session) = 0;
    // Throws ZyrUtilities::Exception "UIDirector::getSession: Session not found.".
    virtual IReceiverSession* getSession(int number) const = 0;
    // Every session, in ascending number.
    virtual std::vector<IReceiverSession*> getSessions() const = 0;
    // Throws ZyrUtilities::Exception "UIDirector::getDisplayViewWindow: Display view window not found.".
    virtual DisplayViewWindow* getDisplayViewWindow(int number) const = 0;
    // The i-th host for the i-th session in ascending number.
    virtual void setHostnames(const std::vector<std::string>& hosts) = 0;
    // The stored host name; "Invalid session" for a number no session has.
    virtual QString sessionHostname(int number) = 0;
    virtual void connectToSender(const std::string& host) = 0;
    // Throws ZyrUtilities::ConnectionFailureException while session is connecting.
    virtual void connectToSender(IReceiverSession& session, const std::string& host) = 0;
    virtual void connectAll() = 0;
    virtual void disconnectAll() = 0;
    virtual void disconnect(DisplayViewWindow* window) = 0;
    virtual void sendCtrlAltDel(DisplayViewWindow* window) = 0;
    virtual void enableQuasiMode(bool on) = 0;
    virtual void showMenubars(bool show) = 0;
    virtual void showMainUI() = 0;
    virtual int countActiveSessions() = 0;
    virtual int countConnectingSessions() = 0;
    virtual int countAllSessions() const = 0;
    virtual bool isConnected(DisplayView* view) = 0;
    virtual void showControlPanel() = 0;
    virtual void hideControlPanel() = 0;
    virtual void showErrorDialogs() = 0;
    virtual void hideErrorDialogs() = 0;
    virtual void stopReceiver() = 0;

    // ---- handler getters ----
    virtual UIDirectorHandlerBool* getIsAlwaysPromptCredentialsEnabledHandler() = 0;
    virtual UIDirectorHandlerBool* getIsGlobalImageUpdateEnabledHandler() = 0;
    virtual UIDirectorHandlerBool* getIsMatchReceiverResolutionEnabledHandler() = 0;
    virtual UIDirectorHandlerBool* getIsMatchReceiverPhysicalDisplaysEnabledHandler() = 0;
    virtual UIDirectorHandlerBool* getIsAutoMenubarEnabledHandler() = 0;
    virtual UIDirectorHandlerBool* getExperienceIsMutableHandler() = 0;
    virtual UIDirectorHandlerString* getExperienceModeHandler() = 0;
    virtual UIDirectorHandlerInt* getExperienceMinImageQualityHandler() = 0;
    virtual UIDirectorHandlerInt* getExperienceMinUpdateRateHandler() = 0;
    virtual UIDirectorHandlerBool* getAudioIsMutableHandler() = 0;
    virtual UIDirectorHandlerBool* getAudioIsEnabledHandler() = 0;
    virtual UIDirectorHandlerBool* getAudioIsInStereoHandler() = 0;
    virtual UIDirectorHandlerBool* getAudioIsFollowsFocusEnabledHandler() = 0;
    virtual UIDirectorHandlerInt* getAudioQualityHandler() = 0;
    virtual UIDirectorHandlerBool* getMicIsMutableHandler() = 0;
    virtual UIDirectorHandlerBool* getMicIsEnabledHandler() = 0;
    virtual UIDirectorHandlerBool* getUsbIsEnabledHandler() = 0;
    virtual UIDirectorHandlerInt* getUsbActiveSessionHandler() = 0;
    virtual UIDirectorHandlerBool* getNetworkTimeoutIsMutableHandler() = 0;
    virtual UIDirectorHandlerInt* getNetworkTimeoutErrorHandler() = 0;
    virtual UIDirectorHandlerInt* getNetworkTimeoutWarningHandler() = 0;
    virtual UIDirectorHandlerInt* getNetworkTimeoutDialogHandler() = 0;
    virtual UIDirectorHandlerBool* getHotkeysIsMutableHandler() = 0;
    virtual UIDirectorHandlerBool* getHotkeysIsKeyRepeatEnabledHandler() = 0;
    virtual UIDirectorHandlerBool* getHotkeysIsSendFirstKeyInSequenceEnabledHandler() = 0;
    virtual UIDirectorHandlerBool* getHotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler() = 0;
    virtual UIDirectorHandlerString* getHotkeysSetupModeSequenceHandler() = 0;
    virtual UIDirectorHandlerBool* getClipboardIsMutableHandler() = 0;
    virtual UIDirectorHandlerBool* getClipboardIsEnabledHandler() = 0;
    virtual UIDirectorHandlerBool* getLogIsFileLoggerEnabledHandler() = 0;
    virtual UIDirectorHandlerString* getLogFilenameHandler() = 0;
    virtual UIDirectorHandlerInt* getLogMaxFileSizeHandler() = 0;
    virtual UIDirectorHandlerString* getLogLevelHandler() = 0;
    virtual UIDirectorHandlerBool* getStatsIsMutableHandler() = 0;
    virtual UIDirectorHandlerBool* getStatsIsColorizerEnabledHandler() = 0;
    virtual UIDirectorHandlerBool* getBordersHandler() = 0;
    virtual UIDirectorHandlerBool* getSnapHandler() = 0;
    virtual UIDirectorHandlerInt* getImageCodecQualityHandler() = 0;
    virtual UIDirectorHandlerBool* getImageCodecIsMutableHandler() = 0;
    virtual UIDirectorHandlerBool* getImageCodecIsBoostEnabledHandler() = 0;
    virtual UIDirectorHandlerString* getAuthenticatorIdHandler() = 0;

public slots:
    // GUI thread: Setup Mode entered or left in a view; a key typed in it.
    virtual void slotQuasiMode(bool on) = 0;
    virtual void slotQuasiKey(int key) = 0;
    virtual void slotSaveDisplayViewWindowPositions() = 0;
    // GUI thread, while the connect or reconnect thread waits for the hand-off.
    virtual void slotConnected(IReceiverSession& session) = 0;
    virtual void slotReconnected(IReceiverSession& session) = 0;
    // Any thread: each only posts its record to the director.
    virtual void slotConnectionError(IReceiverSession& session) = 0;
    virtual void slotDisconnectBySender(IReceiverSession& session) = 0;
    virtual void slotReconnect(IReceiverSession& session, const std::string& reconnectInfo) = 0;
    virtual void slotDisconnecting(IReceiverSession& session) = 0;
    virtual void slotDisconnected(IReceiverSession& session) = 0;
    // Connect failures: status text, busy stop, catalogue message (posted).
    virtual void slotNotAuthenticatedException(IReceiverSession& session) = 0;
    virtual void slotNotAuthorizedException(IReceiverSession& session) = 0;
    virtual void slotAuthenticationCancelled(IReceiverSession& session) = 0;
    virtual void slotUnableToConnect(IReceiverSession& session) = 0;
    virtual void slotRaskConsoleEnabledException(IReceiverSession& session) = 0;
    // Worker threads only (never the GUI thread): block until answered.
    virtual void slotGetPamResponse(IReceiverSession& session, const PamMessage& message,
                                    std::string& response) = 0;
    virtual void slotGetUsernamePassword(IReceiverSession& session, std::string host, bool& ok,
                                         std::string& user, std::string& password) = 0;
    virtual void slotAuthorizing(IReceiverSession& session) = 0;
    virtual void slotAuthenticating(IReceiverSession& session) = 0;
    virtual void slotDnsLookupFailed(IReceiverSession& session) = 0;
    virtual void slotConnectTimeout(IReceiverSession& session) = 0;
    virtual void destroySplashScreen() = 0;
    virtual void displaySplashScreen(const QPixmap& picture) = 0;
    virtual void slotUpdateStats() = 0;
    virtual void slotCycleSessionWindows() = 0;
    virtual void slotSelectWindow(DisplayView* view) = 0;
    virtual void slotFocusIn(DisplayView* view) = 0;
    virtual void slotSetRecentWindowPositions(const ZyrUtilities::QProperty& property) = 0;
};

} // namespace Receiver
