// The window side of the UI director: putting sessions into windows and taking
// them out, the session-signal wiring, Setup Mode and focus.
#include "UIDirector.h"

#include "VrxMainUI.h"
#include "AudioSession.h"
#include "DisplayModel.h"
#include "DisplayView.h"
#include "DisplayViewWindow.h"
#include "Globals.h"
#include "IReceiverSession.h"
#include "Logger.h"
#include "ReceiverUiFactory.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"
#include "WindowPlacement.h"
#include "WindowSelectWidget.h"

namespace Receiver {

using ZyrUtilities::utf8;

namespace {

// One row of the table below: the name template that is completed with the session number, the
// default as text whatever the type, and the type the property is created with.
struct SessionSetting
{
    const char* templ;
    const char* defaultValue;
    ZyrUtilities::Property::Type type;
};

// The per-session settings the director reads, in the order they are added; the
// window adds its own.
const SessionSetting sessionSettings[] = {
    {Keys::SessionPreferredResolutionWidth, "0", ZyrUtilities::Property::Int},
    {Keys::SessionPreferredResolutionHeight, "0", ZyrUtilities::Property::Int},
    {Keys::SessionIsPreferredResolutionEnabled, "0", ZyrUtilities::Property::Bool},
    {Keys::SessionWindowCaption, "", ZyrUtilities::Property::String},
    {Keys::SessionClipboardIsEnabled, "1", ZyrUtilities::Property::Bool},
    {Keys::SessionIsConnectOnStartup, "0", ZyrUtilities::Property::Bool},
    {Keys::SessionHostname, "", ZyrUtilities::Property::String},
    {Keys::SessionUsername, "", ZyrUtilities::Property::String},
    {Keys::SessionPassword, "", ZyrUtilities::Property::String},
    {Keys::SessionPasswordFormat, "Encrypted", ZyrUtilities::Property::String},
};

} // namespace

// Gives a session its window and makes it known to the director. The order counts: the per-session
// settings must exist before they are read, the tables must be filled before initSessionSignals
// looks the number up, and a connect at start-up comes last, when all reports already have a
// receiver.
void UIDirector::activateSession(IReceiverSession& session)
{
    auto* window = new DisplayViewWindow(*this);
    connect(&session, &IReceiverSession::signalLensModified, window, &DisplayViewWindow::slotLensModified,
            Qt::DirectConnection);
    connect(&session, &IReceiverSession::signalCodecChanged, window, &DisplayViewWindow::slotCodecChanged,
            Qt::DirectConnection);
    // Direct, so the slot runs on whichever thread the session emits from; this is why
    // slotCodecChanged only posts a record and leaves the widgets to customEvent.
    connect(&session, &IReceiverSession::signalCodecChanged, this, &UIDirector::slotCodecChanged,
            Qt::DirectConnection);
    connect(&session, &IReceiverSession::signalExperienceModeNotSupported, this,
            &UIDirector::slotExperienceModeNotSupported, Qt::DirectConnection);
    DisplayView* view = qobject_cast<DisplayView*>(session.getDisplayViewWidget());
    const int n = session.getId();
    // Must come before the sessionSetting calls below, which look for this session's caption,
    // start-up flag and host name.
    createPerSessionProperties(n);

    m_stats[n] = std::make_shared<StatsAccumulator>();
    m_sessions[n] = &session;
    m_windows[n] = window;
    // The reverse tables let a command that starts from a window or a view find the session
    // number. deactivateSession has to clear them together with the forward ones, or they would
    // keep pointers to deleted objects.
    m_windowNumbers[window] = n;
    m_viewWindows[view] = window;
    m_views[n] = view;
    m_models[n] = session.getDisplayModel();
    window->setDisplayViewWidget(view);

    const ZyrUtilities::QProperty* captionSetting = sessionSetting(Keys::SessionWindowCaption, n);
    const QString caption = captionSetting ? captionSetting->slotGetValueAsQString() : QString();
    initSessionSignals(n);
    // An empty or missing caption falls back to the sender's host name in lower case, so the
    // window does not end up without a title.
    window->setWindowTitle(caption.isEmpty() ? session.GetHostName().toLower() : caption);
    initView(*view);
    session.setErrorTimeout(intSetting(Keys::NetworkTimeoutError, 30000));
    session.setWarnTimeout(intSetting(Keys::NetworkTimeoutWarning, 5000));
    initDisplayViewProperties(window);
    // Counts activated sessions whether or not they ever connect; handleDisconnectedEvent compares
    // it with the number of connected ones.
    ++m_activeSessionCount;

    // The receiver-wide settings are applied again because their handlers govern the live
    // sessions, views and windows, and this one has just joined them. Run before the tables were
    // filled, they would miss it.
    applyValue(*m_usbActiveSessionHandler, Keys::UsbActiveSession);
    applyMutable(*m_audioIsFollowsFocusEnabledHandler, "Audio.IsFollowsFocusEnabled.IsMutable");
    applyValue(*m_isGlobalImageUpdateEnabledHandler, Keys::IsGlobalImageUpdateEnabled);
    applyValue(*m_isMatchReceiverResolutionEnabledHandler, Keys::IsMatchReceiverResolutionEnabled);
    applyValue(*m_isMatchReceiverPhysicalDisplaysEnabledHandler, Keys::IsMatchReceiverPhysicalDisplaysEnabled);

    // In these two modes a session is not connected from here, even if its start-up setting is on.
    if (Globals::isTraderReceiver || Globals::isEnterpriseReceiver)
        return;
    const ZyrUtilities::QProperty* onStartup = sessionSetting(Keys::SessionIsConnectOnStartup, n);
    const ZyrUtilities::QProperty* host = sessionSetting(Keys::SessionHostname, n);
    // slotGetUsernamePassword reads the same start-up setting: on the first attempt of such a
    // session it tries the stored credentials before it asks the user.
    if (onStartup && host && onStartup->slotGetValueAsBool())
        connectToSender(session, host->slotGetValueAsQString().toUtf8().toStdString());
}

void UIDirector::initView(DisplayView& view)
{
    const std::string colorText = textSetting(Keys::ConnectionWarningColor).toStdString();
    // The value 0 stands for no usable colour, and the view then keeps the one it has. The
    // setting's text is read only for the log, so that a rejected input can be recognised there.
    if (m_connectionWarningColor != 0) {
        ZLOG_DEBUG("ConnectionWarningColor set: " << utf8(colorText));
        view.slotSetConnectionWarningColor(m_connectionWarningColor);
    } else {
        ZLOG_DEBUG("ConnectionWarningColor set to 0; input string: " << utf8(colorText));
    }
    view.slotSetQuasiSequence(textSetting(Keys::HotkeysSetupModeSequence));
    view.slotEnableKeyRepeatInASequence(boolSetting(Keys::HotkeysIsKeyRepeatEnabled, false));
    view.slotMapCtrlAltEnd(boolSetting(Keys::HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabled, true));
    view.slotEnableSendFirstKeyInASequence(boolSetting(Keys::HotkeysIsSendFirstKeyInSequenceEnabled, false));
}

void UIDirector::initDisplayViewProperties(DisplayViewWindow* window)
{
    window->enableBorders(boolSetting(Keys::IsBordersEnabled, true));
    // Whether the button may be used is a setting of its own, named after the main one with
    // ".IsMutable" appended; the snap button below follows the same pattern.
    window->enableBordersButton(boolSetting(std::string(Keys::IsBordersEnabled) + ".IsMutable", true));
    window->enableSnap(boolSetting(Keys::IsSnapEnabled, true));
    window->enableSnapButton(boolSetting(std::string(Keys::IsSnapEnabled) + ".IsMutable", true));
}

// Adds each row of sessionSettings under a name built from its template and n, so every session
// has its own copy. Readers must use the same template and number.
void UIDirector::createPerSessionProperties(int n)
{
    for (const SessionSetting& setting : sessionSettings)
        m_properties->addPerSessionProperty(setting.templ, setting.defaultValue, n, setting.type);
}

// Undoes activateSession in a safe order: stop the session, cut its signals, clear the tables, and
// only then delete the window. Nothing that looks a window or view up in the tables can then reach
// a deleted object.
void UIDirector::deactivateSession(IReceiverSession& session)
{
    const int n = session.getId();
    // An open picker shows this session's view and copies its frame buffer.
    closeWindowSelectWidget();
    // The session stops before its window and view go, so no Ice thread draws
    // into them; it reports to the director no more.
    if (session.isConnected() || session.isConnecting())
        session.disconnect(DisconnectByReceiver);
    // Cut only after the disconnect call, so its reports still reach the director's slots. A
    // record they posted is dropped in handleDisconnectedEvent if it is handled after the number
    // has left m_sessions.
    QObject::disconnect(&session, nullptr, this, nullptr);

    m_models.erase(n);
    const auto view = m_views.find(n);
    if (view != m_views.end()) {
        // The reverse entry goes first, because its key is read through the iterator that the next
        // line invalidates.
        m_viewWindows.erase(view->second);
        m_views.erase(view);
    }
    DisplayViewWindow* window = nullptr;
    const auto found = m_windows.find(n);
    if (found != m_windows.end()) {
        window = found->second;
        m_windowNumbers.erase(window);
        m_windows.erase(found);
    }
    forgetChannels(n);
    // erase returns the number of entries removed, so the count goes down only if the session was
    // really registered; a second call for the same session leaves it unchanged.
    if (m_sessions.erase(n))
        --m_activeSessionCount;
    m_stats.erase(n);
    // slotFocusIn passes m_focusedWindow on to a lookup and compares with it, so it must not keep
    // pointing at the window deleted next.
    if (window == m_focusedWindow)
        m_focusedWindow = nullptr;
    // Deleting a null pointer does nothing, so a session that had no window needs no special case.
    // Qt also drops the window's remaining signal connections here.
    delete window;

    // With the session out of the tables, the two settings that depend on which sessions exist are
    // applied again, matching the calls in activateSession.
    applyValue(*m_usbActiveSessionHandler, Keys::UsbActiveSession);
    applyMutable(*m_audioIsFollowsFocusEnabledHandler, "Audio.IsFollowsFocusEnabled.IsMutable");
}

// Wires one session to the director, its view and its window. It needs the entries in m_sessions,
// m_windows and m_views, since at() throws for a missing number, and it must run once per session:
// a second run would connect each signal twice.
void UIDirector::initSessionSignals(int n)
{
    IReceiverSession* session = m_sessions.at(n);
    DisplayViewWindow* window = m_windows.at(n);
    using S = IReceiverSession;
    // Direct connections make the slots run on the emitting thread, before the emit returns. The
    // prompt slots depend on it: they write user name, password or response into the caller's
    // variables, which must be filled when the session goes on. A queued call would come too late
    // for that.
    const Qt::ConnectionType direct = Qt::DirectConnection;
    connect(session, &S::signalConnectionError, this, &UIDirector::slotConnectionError, direct);
    connect(session, &S::signalDisconnectBySender, this, &UIDirector::slotDisconnectBySender, direct);
    connect(session, &S::signalReconnect, this, &UIDirector::slotReconnect, direct);
    connect(session, &S::signalDisconnecting, this, &UIDirector::slotDisconnecting, direct);
    connect(session, &S::signalDisconnected, this, &UIDirector::slotDisconnected, direct);
    connect(session, &S::signalNotAuthenticatedException, this, &UIDirector::slotNotAuthenticatedException, direct);
    connect(session, &S::signalNotAuthorizedException, this, &UIDirector::slotNotAuthorizedException, direct);
    connect(session, &S::signalAuthenticationCancelled, this, &UIDirector::slotAuthenticationCancelled, direct);
    connect(session, &S::signalUnableToConnect, this, &UIDirector::slotUnableToConnect, direct);
    connect(session, &S::signalRaskConsoleEnabledException, this, &UIDirector::slotRaskConsoleEnabledException,
            direct);
    connect(session, &S::signalConnected, this, &UIDirector::slotConnected, direct);
    connect(session, &S::signalReconnected, this, &UIDirector::slotReconnected, direct);
    connect(session, &S::signalAuthorizing, this, &UIDirector::slotAuthorizing, direct);
    connect(session, &S::signalAuthenticating, this, &UIDirector::slotAuthenticating, direct);
    connect(session, &S::signalGetPamResponse, this, &UIDirector::slotGetPamResponse, direct);
    connect(session, &S::signalGetUsernamePassword, this, &UIDirector::slotGetUsernamePassword, direct);
    connect(session, &S::signalGetNewPassword, this, &UIDirector::slotGetNewPassword, direct);
    connect(session, &S::signalPasswordChangeRequired, this, &UIDirector::slotPasswordChangeRequired, direct);
    connect(session, &S::signalPasswordChangeFailure, this, &UIDirector::slotPasswordChangeFailure, direct);
    connect(session, &S::signalOldPasswordInvalid, this, &UIDirector::slotOldPasswordInvalid, direct);
    connect(session, &S::signalNewPasswordTooShort, this, &UIDirector::slotNewPasswordTooShort, direct);
    connect(session, &S::signalConnectTimeout, this, &UIDirector::slotConnectTimeout, direct);
    connect(session, &S::signalDnsLookupFailed, this, &UIDirector::slotDnsLookupFailed, direct);
    DisplayView* view = m_views.at(n);
    // The state of the connection goes straight to the view and does not pass through the director
    // or its event queue.
    connect(session, &S::signalConnectionOk, view, &DisplayView::slotConnectionOk, direct);
    connect(session, &S::signalConnectionWarning, view, &DisplayView::slotConnectionWarning, direct);
    connect(session, &S::signalQuasiMode, this, &UIDirector::slotQuasiMode, direct);
    connect(session, &S::signalQuasiKey, this, &UIDirector::slotQuasiKey, direct);
    connect(session->getDisplayModel(), &DisplayModel::signalResolutionModified, window,
            &DisplayViewWindow::slotResolutionModified, direct);
    connect(window, &DisplayViewWindow::signalMoveEvent, this, &UIDirector::slotSaveDisplayViewWindowPositions,
            direct);
    connect(window, &DisplayViewWindow::signalCycleSessionWindows, this, &UIDirector::slotCycleSessionWindows,
            direct);
    connect(view, &DisplayView::signalFocusIn, this, &UIDirector::slotFocusIn, direct);
}

// ---- Setup Mode, menubars, focus ----

void UIDirector::enableQuasiMode(bool on)
{
    // Nothing to do without a change. This also ends the loop when a view that is told about the
    // mode below reports it back.
    if (on == m_isQuasiMode)
        return;
    // The menubars follow Setup Mode only if it was not started from a view and the user has not
    // switched them with the H key; otherwise they stay as they are.
    if (!m_isQuasiModeFromView && !m_isMenubarToggled)
        showMenubars(on);
    // Set before the panel, views and windows are told, so that a report coming back with the same
    // value is recognised as no change in slotQuasiMode.
    m_isQuasiMode = on;
    m_controlPanel->slotQuasiMode(on);
    for (const auto& entry : m_views)
        entry.second->slotQuasiMode(on);
    for (const auto& entry : m_windows)
        entry.second->slotQuasiMode(on);
}

void UIDirector::slotQuasiMode(bool on)
{
    if (on == m_isQuasiMode)
        return;
    // Has to be set before the call below, which reads it. Switching on from a view makes it true,
    // so the menubars are not shown; switching off makes it false, so they are hidden unless H had
    // toggled them.
    m_isQuasiModeFromView = on;
    enableQuasiMode(on);
    m_controlPanel->slotQuasiMode(on);
}

void UIDirector::slotQuasiKey(int key)
{
    // The window with the keyboard focus (its focus proxy is its view).
    DisplayViewWindow* focused = nullptr;
    for (const auto& entry : m_windows) {
        if (entry.second->hasFocus()) {
            focused = entry.second;
            break;
        }
    }
    switch (key) {
    case 'C':
    case 'c':
        if (!focused)
            break;
        // The value 0 disconnects at once; any other value keeps the session.
        if (focused->getDisconnectWarningProp() == 0)
            disconnect(focused);
        else
            // Kept: the keyboard goes back to the window, as a window manager
            // gives it back to a closed dialog's parent; on an X server without
            // one the focus would stay with the root window, and the user's
            // next key in this window would find no window with the focus.
            focused->activateWindow();
        break;
    case 'M':
    case 'm':
        // While the panel is hidden by HideControlPanelEvent the key has no effect, so the user
        // cannot bring it back this way.
        if (Globals::isGuiEnabled)
            focusWindow(m_controlPanel);
        break;
    case 'N':
    case 'n':
        if (focused)
            focused->showMinimized();
        break;
    case 'H':
    case 'h':
        // Remembers that the user has taken over the menubars, which keeps enableQuasiMode from
        // changing them. A second press flips both the flag and the menubars back.
        m_isMenubarToggled = !m_isMenubarToggled;
        for (const auto& entry : m_windows)
            entry.second->toggleMenubar();
        break;
    case 'G':
    case 'g':
        if (focused && focused->getDisplayView())
            focused->getDisplayView()->toggleGameMode();
        break;
    default:
        if (isNumericKey(key))
            handleNumericQuasiKey(key);
        break;
    }
}

bool UIDirector::isNumericKey(int key)
{
    // One comparison checks both ends: a key below 0x30 gives a negative difference, which as
    // unsigned is huge and fails. Keys 0x30 to 0x42 pass, a wider range than the digits;
    // handleNumericQuasiKey narrows it.
    return static_cast<unsigned int>(key - 0x30) <= 18u;
}

void UIDirector::handleNumericQuasiKey(int key)
{
    // Keys count from 1, sessions from 0: '1' (0x31) selects session 0 and '9' (0x39) session 8.
    // '0' gives -1 and 'B' (0x42) gives 17, and the range test turns both away.
    const int n = key - 0x31;
    if (n < 0 || n > 9)
        return;
    const auto found = m_sessions.find(n);
    // Only a connected session can be chosen by number; for any other the focus stays where it is.
    if (found == m_sessions.end() || !found->second->isConnected())
        return;
    const auto window = m_windows.find(n);
    if (window != m_windows.end())
        focusWindow(window->second);
}

void UIDirector::showMenubars(bool show)
{
    for (const auto& entry : m_windows)
        entry.second->showMenubar(show);
}

void UIDirector::slotSaveDisplayViewWindowPositions()
{
    // Pairs at 2n and 2n + 1 for session n, as a window placed later reads them;
    // a session without a window keeps the pair stored before. The list is
    // bounded (WindowPlacement::maxRecentSessions).
    ZyrUtilities::QProperty* positions = setting(Keys::RecentWindowPositions);
    // Without windows there are no positions to record, and the stored list is left untouched.
    if (!positions || m_windows.empty())
        return;
    std::map<int, QPoint> windows;
    for (const auto& entry : m_windows)
        windows[entry.first] =
            QPoint(entry.second->getRemoteDisplayWindowX(), entry.second->getRemoteDisplayWindowY());
    // Merges the current positions into the stored list instead of building a new one. For session
    // 3 the pair is at indices 6 and 7; the pairs of sessions that have no window now are carried
    // over.
    std::vector<int> stored =
        WindowPlacement::recentPositionsToStore(positions->slotGetValueAsIntVector(), windows);
    positions->slotSetValueAsIntVector(stored);
}

void UIDirector::slotCycleSessionWindows()
{
    // Two activated sessions are enough, connected or not, but Setup Mode must have been started
    // from a view.
    if (m_activeSessionCount < 2 || !m_isQuasiModeFromView)
        return;
    std::vector<DisplayView*> views;
    for (const auto& entry : m_views)
        views.push_back(entry.second);
    // Setup Mode ends for the panel, views and windows before the picker opens, so they are out of
    // it by the time the user makes a choice.
    enableQuasiMode(false);
    m_windowSelectWidget = ZyrUtilities::Singleton<ReceiverUiFactory>::Instance()->createWindowSelectWidget(
        this, views, nullptr, nullptr);
    // A picker that cannot lay out its views is not shown (nor grabs the
    // keyboard); its null choice, reported once connected, disposes of it.
    if (m_windowSelectWidget->isLaidOut()) {
        m_windowSelectWidget->activateWindow();
        m_windowSelectWidget->show();
    }
    connect(m_windowSelectWidget, &WindowSelectWidget::signalWindowSelected, this, &UIDirector::slotSelectWindow);
}

void UIDirector::closeWindowSelectWidget()
{
    // Deletes at once, which deactivateSession needs because the picker must be gone before the
    // view it shows. Without an open picker the pointer is null and nothing happens.
    delete m_windowSelectWidget.data();
}

void UIDirector::slotSelectWindow(DisplayView* view)
{
    // The picker emitted the signal that brought us here: it goes afterwards.
    if (m_windowSelectWidget) {
        // deleteLater waits until control is back in the event loop; deleting here would destroy
        // the picker while its own signal is still being delivered.
        m_windowSelectWidget->deleteLater();
        m_windowSelectWidget = nullptr;
    }
    if (!view) {
        ZLOG_WARN("UIDirector::slotSelectWindow: no DisplayView specified");
        return;
    }
    // The chosen view is looked up and not used directly, so a view that is no longer registered
    // is simply ignored.
    const auto found = m_viewWindows.find(view);
    if (found != m_viewWindows.end())
        focusWindow(found->second);
}

void UIDirector::slotFocusIn(DisplayView* view)
{
    const auto found = m_viewWindows.find(view);
    // Leaves early for an unknown view and for the window that already has the focus, so repeated
    // focus events do not switch the audio off and on again.
    if (found == m_viewWindows.end() || found->second == m_focusedWindow)
        return;
    if (boolSetting(Keys::AudioIsFollowsFocusEnabled, false) && boolSetting(Keys::AudioIsEnabled, true)) {
        // The old session is silenced before the new one is switched on, so the two are not
        // enabled together here. If no window had the focus before, switchFocusedAudio finds no
        // matching session and does nothing.
        switchFocusedAudio(sessionNumberOf(m_focusedWindow), false);
        switchFocusedAudio(sessionNumberOf(found->second), true);
    }
    // Recorded even when the audio does not follow the focus, so the right window is known if that
    // setting is turned on later.
    m_focusedWindow = found->second;
}

void UIDirector::switchFocusedAudio(int number, bool on)
{
    const auto session = m_sessions.find(number);
    const auto audio = m_audioSessions.find(number);
    // All three conditions are needed: the number may be unknown, the session may have no audio
    // channel, and the channel wrappers belong to the session, which deletes them when it
    // disconnects.
    if (session != m_sessions.end() && session->second->isConnected() && audio != m_audioSessions.end())
        audio->second->setEnable(on);
}

} // namespace Receiver
