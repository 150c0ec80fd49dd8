/*
 * Lets a test build session windows without a working director behind them: a window can ask for
 * sessions or setting handlers and send notifications, and gets a fixed neutral answer. The
 * answers agree with one another because they are constants: the session list is empty, the counts
 * are zero and lookups by number give null, whatever was called before. No call changes any state,
 * so calls may come in any order. A test derives from the class and overrides just the operations
 * it observes; the rest keep these inline bodies.
 */
#pragma once

#include "IUiDirector.h"

#include <QPixmap>
#include <QString>

#include <string>
#include <vector>

namespace ViewTest {

// A UI director that asks nothing and holds nothing: every operation does
// nothing and answers no, zero, empty or null (so a session window it makes has
// no global handlers behind its toolbar's controls). Tests derive from it to
// record the calls they look at. GUI thread.
class StubDirector : public Receiver::IUiDirector
{
public:
    // Zero and null are fixed here so that a director needs no arguments and a fixture can hold
    // one by value as a plain member.
    StubDirector() : IUiDirector(0, nullptr) {}

    using IReceiverSession = Receiver::IReceiverSession;
    using DisplayView = Receiver::DisplayView;
    using DisplayViewWindow = Receiver::DisplayViewWindow;
    using PamMessage = Receiver::PamMessage;
    using UIDirectorHandlerBool = Receiver::UIDirectorHandlerBool;
    using UIDirectorHandlerInt = Receiver::UIDirectorHandlerInt;
    using UIDirectorHandlerString = Receiver::UIDirectorHandlerString;

    // The override keyword on these members makes the build fail here when a signature of the
    // interface changes, instead of leaving a function that the interface no longer calls.
    void createReceiverPluginController() override {}
    // Null means that no session was made. A test that needs one makes it itself and gives its
    // view to the window; this director neither knows nor owns it.
    IReceiverSession* createSession() override { return nullptr; }
    // The reference is not kept, so getSession and getSessions answer the same before and after,
    // and the session's lifetime stays with the test.
    void activateSession(IReceiverSession&) override {}
    void deactivateSession(IReceiverSession&) override {}
    IReceiverSession* getSession(int) const override { return nullptr; }
    std::vector<IReceiverSession*> getSessions() const override { return {}; }
    DisplayViewWindow* getDisplayViewWindow(int) const override { return nullptr; }
    // The names are dropped, so sessionHostname still gives a null QString afterwards.
    void setHostnames(const std::vector<std::string>&) override {}
    QString sessionHostname(int) override { return QString(); }
    // Two overloads share this name. A derived class that overrides one hides the other for calls
    // through the derived type unless it adds a using declaration; calls through the interface
    // still reach both.
    void connectToSender(const std::string&) override {}
    void connectToSender(IReceiverSession&, const std::string&) override {}
    void connectAll() override {}
    void disconnectAll() override {}
    void disconnect(DisplayViewWindow*) override {}
    void sendCtrlAltDel(DisplayViewWindow*) override {}
    void enableQuasiMode(bool) override {}
    void showMenubars(bool) override {}
    void showMainUI() override {}
    // The counts do not follow the notifications: after slotConnected this is still 0. A test that
    // needs a live count must override it.
    int countActiveSessions() override { return 0; }
    int countConnectingSessions() override { return 0; }
    int countAllSessions() const override { return 0; }
    bool isConnected(DisplayView*) override { return false; }
    void showControlPanel() override {}
    void hideControlPanel() override {}
    void showErrorDialogs() override {}
    void hideErrorDialogs() override {}
    void stopReceiver() override {}
    // From here to getAuthenticatorIdHandler the handlers are null, so code that takes one must
    // test the pointer before it uses it. A test that wants a control to follow a global setting
    // overrides that getter and keeps the handler alive itself.
    UIDirectorHandlerBool* getIsAlwaysPromptCredentialsEnabledHandler() override { return nullptr; }
    UIDirectorHandlerBool* getIsGlobalImageUpdateEnabledHandler() override { return nullptr; }
    UIDirectorHandlerBool* getIsMatchReceiverResolutionEnabledHandler() override { return nullptr; }
    UIDirectorHandlerBool* getIsMatchReceiverPhysicalDisplaysEnabledHandler() override { return nullptr; }
    UIDirectorHandlerBool* getIsAutoMenubarEnabledHandler() override { return nullptr; }
    UIDirectorHandlerBool* getExperienceIsMutableHandler() override { return nullptr; }
    UIDirectorHandlerString* getExperienceModeHandler() override { return nullptr; }
    UIDirectorHandlerInt* getExperienceMinImageQualityHandler() override { return nullptr; }
    UIDirectorHandlerInt* getExperienceMinUpdateRateHandler() override { return nullptr; }
    UIDirectorHandlerBool* getAudioIsMutableHandler() override { return nullptr; }
    UIDirectorHandlerBool* getAudioIsEnabledHandler() override { return nullptr; }
    UIDirectorHandlerBool* getAudioIsInStereoHandler() override { return nullptr; }
    UIDirectorHandlerBool* getAudioIsFollowsFocusEnabledHandler() override { return nullptr; }
    UIDirectorHandlerInt* getAudioQualityHandler() override { return nullptr; }
    UIDirectorHandlerBool* getMicIsMutableHandler() override { return nullptr; }
    UIDirectorHandlerBool* getMicIsEnabledHandler() override { return nullptr; }
    UIDirectorHandlerBool* getUsbIsEnabledHandler() override { return nullptr; }
    UIDirectorHandlerInt* getUsbActiveSessionHandler() override { return nullptr; }
    UIDirectorHandlerBool* getNetworkTimeoutIsMutableHandler() override { return nullptr; }
    UIDirectorHandlerInt* getNetworkTimeoutErrorHandler() override { return nullptr; }
    UIDirectorHandlerInt* getNetworkTimeoutWarningHandler() override { return nullptr; }
    UIDirectorHandlerInt* getNetworkTimeoutDialogHandler() override { return nullptr; }
    UIDirectorHandlerBool* getHotkeysIsMutableHandler() override { return nullptr; }
    UIDirectorHandlerBool* getHotkeysIsKeyRepeatEnabledHandler() override { return nullptr; }
    UIDirectorHandlerBool* getHotkeysIsSendFirstKeyInSequenceEnabledHandler() override { return nullptr; }
    UIDirectorHandlerBool* getHotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabledHandler() override { return nullptr; }
    UIDirectorHandlerString* getHotkeysSetupModeSequenceHandler() override { return nullptr; }
    UIDirectorHandlerBool* getClipboardIsMutableHandler() override { return nullptr; }
    UIDirectorHandlerBool* getClipboardIsEnabledHandler() override { return nullptr; }
    UIDirectorHandlerBool* getLogIsFileLoggerEnabledHandler() override { return nullptr; }
    UIDirectorHandlerString* getLogFilenameHandler() override { return nullptr; }
    UIDirectorHandlerInt* getLogMaxFileSizeHandler() override { return nullptr; }
    UIDirectorHandlerString* getLogLevelHandler() override { return nullptr; }
    UIDirectorHandlerBool* getStatsIsMutableHandler() override { return nullptr; }
    UIDirectorHandlerBool* getStatsIsColorizerEnabledHandler() override { return nullptr; }
    UIDirectorHandlerBool* getBordersHandler() override { return nullptr; }
    UIDirectorHandlerBool* getSnapHandler() override { return nullptr; }
    UIDirectorHandlerInt* getImageCodecQualityHandler() override { return nullptr; }
    UIDirectorHandlerBool* getImageCodecIsMutableHandler() override { return nullptr; }
    UIDirectorHandlerBool* getImageCodecIsBoostEnabledHandler() override { return nullptr; }
    UIDirectorHandlerString* getAuthenticatorIdHandler() override { return nullptr; }
    void slotQuasiMode(bool) override {}
    void slotQuasiKey(int) override {}
    // Nothing is saved, so tests of stored positions write the recent-positions setting
    // themselves.
    void slotSaveDisplayViewWindowPositions() override {}
    void slotConnected(IReceiverSession&) override {}
    void slotReconnected(IReceiverSession&) override {}
    void slotConnectionError(IReceiverSession&) override {}
    void slotDisconnectBySender(IReceiverSession&) override {}
    void slotReconnect(IReceiverSession&, const std::string&) override {}
    void slotDisconnecting(IReceiverSession&) override {}
    void slotDisconnected(IReceiverSession&) override {}
    void slotNotAuthenticatedException(IReceiverSession&) override {}
    void slotNotAuthorizedException(IReceiverSession&) override {}
    void slotAuthenticationCancelled(IReceiverSession&) override {}
    void slotUnableToConnect(IReceiverSession&) override {}
    void slotRaskConsoleEnabledException(IReceiverSession&) override {}
    // The response string is an output that stays as the caller passed it: an empty string going
    // in is an empty response coming out, and nobody is asked.
    void slotGetPamResponse(IReceiverSession&, const PamMessage&, std::string&) override {}
    // The flag and the last two strings are outputs left untouched. The caller reads back what it
    // put in, so it must initialise the bool before the call.
    void slotGetUsernamePassword(IReceiverSession&, std::string, bool&, std::string&, std::string&) override {}
    void slotAuthorizing(IReceiverSession&) override {}
    void slotAuthenticating(IReceiverSession&) override {}
    void slotDnsLookupFailed(IReceiverSession&) override {}
    void slotConnectTimeout(IReceiverSession&) override {}
    void destroySplashScreen() override {}
    void displaySplashScreen(const QPixmap&) override {}
    void slotUpdateStats() override {}
    void slotCycleSessionWindows() override {}
    void slotSelectWindow(DisplayView*) override {}
    void slotFocusIn(DisplayView*) override {}
    void slotSetRecentWindowPositions(const ZyrUtilities::QProperty&) override {}
};

} // namespace ViewTest
