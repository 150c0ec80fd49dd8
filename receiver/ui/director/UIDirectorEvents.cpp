// Session reports: status texts, catalogue messages, relays to the GUI thread and
// their handling there, the counts and the disconnect commands.
#include "UIDirector.h"

#include "VrxMainUI.h"
#include "DirectorEvents.h"
#include "DisplayView.h"
#include "DisplayViewWindow.h"
#include "Error.h"
#include "Globals.h"
#include "IReceiverSession.h"
#include "Logger.h"
#include "SettingKeys.h"
#include "VrxStatusEvent.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace Receiver {

namespace {

// Looks the text up in the "QObject" translation context. Without an installed translation for it,
// Qt hands back the source text, so a status line is still readable.
QString translated(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// Tells whether the caller already runs on the thread of the application object. Without an
// application object the answer is false, which sends connectFailed down its queued path.
bool onGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// Hands the status to each registered receiver through the event queue, so it can be called from a
// worker thread as well as the GUI thread. The text is converted to UTF-8 once, but each receiver
// gets an event of its own, because postEvent takes ownership of the event and Qt deletes it after
// delivery.
void UIDirector::postStatus(const QString& text, bool keep)
{
    const std::string utf8Text = text.toUtf8().toStdString();
    for (QObject* receiver : *m_statusReceivers)
        QCoreApplication::postEvent(receiver, new VrxStatusEvent(utf8Text, keep));
}

// Common end of the failed connect attempts: stop the busy display, post the status, then raise
// the catalogue message. statusText is dereferenced and so must not be null; an empty text posts
// an empty status without a translation lookup. A negative errorId means that no message is shown.
void UIDirector::connectFailed(const char* statusText, int errorId)
{
    // The busy stop is a widget call: off the GUI thread it is queued there.
    if (onGuiThread())
        m_controlPanel->connectFailed();
    else
        QMetaObject::invokeMethod(m_controlPanel, [panel = m_controlPanel] { panel->connectFailed(); },
                                  Qt::QueuedConnection);
    postStatus(*statusText ? translated(statusText) : QString(), false);
    if (errorId >= 0)
        Error::error(static_cast<Error::ErrorId>(errorId), m_controlPanel, true);
}

void UIDirector::slotUnableToConnect(IReceiverSession&)
{
    connectFailed("Unable to Connect to Sender", Error::UnableToConnect);
}

void UIDirector::slotDnsLookupFailed(IReceiverSession&)
{
    connectFailed("Unable to Connect to Sender (DNS Lookup of Hostname Failed)", Error::DnsLookupFailed);
}

void UIDirector::slotConnectTimeout(IReceiverSession&)
{
    connectFailed("Unable to Connect to Sender (Connect Timeout)", Error::ConnectTimeout);
}

void UIDirector::slotNotAuthorizedException(IReceiverSession&)
{
    connectFailed("Authorization Failed", Error::AuthorizationFailed);
}

void UIDirector::slotRaskConsoleEnabledException(IReceiverSession&)
{
    connectFailed("Unable to Connect to Sender (Rask Console Enabled)", Error::ConsoleEnabled);
}

void UIDirector::slotNotAuthenticatedException(IReceiverSession&)
{
    connectFailed("Authentication Failed", Error::AuthenticationFailed);
}

// The user ended this attempt, so there is nothing to explain: the busy display stops and the
// status is replaced, but the id -1 fails the test errorId >= 0 and no message appears.
void UIDirector::slotAuthenticationCancelled(IReceiverSession&)
{
    connectFailed("", -1);
}

// A progress text, posted with keep set to true, whereas the failure and disconnect texts are
// posted with false.
void UIDirector::slotAuthorizing(IReceiverSession&)
{
    postStatus(translated("Authorizing"), true);
}

void UIDirector::slotAuthenticating(IReceiverSession&)
{
    postStatus(translated("Authenticating"), true);
}

// ---- relays: any thread, they only post ----

void UIDirector::slotDisconnectBySender(IReceiverSession& session)
{
    // The event carries copies of the number and host name instead of the session itself: by the
    // time the GUI thread handles it, the session may have left the tables, and the number lets
    // the handler find that out.
    QCoreApplication::postEvent(this, new DisconnectBySenderEvent(session.getId(), session.getHostname()));
}

void UIDirector::slotReconnect(IReceiverSession& session, const std::string& reconnectInfo)
{
    // Opaque bytes from the sender: all of them, a zero byte included.
    const QString info = QString::fromLatin1(reconnectInfo.data(), static_cast<int>(reconnectInfo.size()));
    // Latin-1 maps each byte to exactly one character, so the handler gets the same bytes back
    // with toLatin1: byte 0xE9 becomes U+00E9 and then 0xE9 again. A UTF-8 conversion could alter
    // bytes that are not valid text.
    QCoreApplication::postEvent(this, new ReconnectEvent(session.getId(), QString(), info));
}

void UIDirector::slotConnectionError(IReceiverSession& session)
{
    QCoreApplication::postEvent(this, new ConnectionErrorEvent(session.getId(), session.getHostname()));
}

void UIDirector::slotDisconnecting(IReceiverSession& session)
{
    QCoreApplication::postEvent(this, new DisconnectingEvent(session.getId(), session.getHostname()));
}

void UIDirector::slotDisconnected(IReceiverSession& session)
{
    // The session deletes its channel wrappers right after this report, long
    // before the posted record arrives: a connect handled in between would
    // reach them through the tables.
    forgetChannels(session.getId());
    QCoreApplication::postEvent(this, new DisconnectedEvent(session.getId(), session.getHostname()));
}

void UIDirector::slotCodecChanged(IReceiverSession& session)
{
    QCoreApplication::postEvent(this, new CodecChangedEvent(session.getId()));
}

void UIDirector::slotExperienceModeNotSupported(IReceiverSession& session)
{
    QCoreApplication::postEvent(this, new ExperienceModeNotSupportedEvent(session.getId()));
}

// ---- GUI thread ----

void UIDirector::customEvent(QEvent* event)
{
    // Qt delivers posted events on the thread this object lives in, which is how the relays'
    // records change threads. The static casts rely on the type test just before them, and a type
    // that matches none of the branches is ignored.
    const int type = event->type();
    if (type == DisconnectBySenderEvent::getEventID()) {
        handleDisconnectBySenderEvent(static_cast<DisconnectBySenderEvent*>(event)->getSessionNumber());
    } else if (type == ReconnectEvent::getEventID()) {
        const auto* record = static_cast<ReconnectEvent*>(event);
        handleReconnectEvent(record->getSessionNumber(), record->getReconnectInfo());
    } else if (type == DisconnectingEvent::getEventID()) {
        const auto* record = static_cast<DisconnectingEvent*>(event);
        handleDisconnectingEvent(record->getSessionNumber(), record->getHostname());
    } else if (type == DisconnectedEvent::getEventID()) {
        const auto* record = static_cast<DisconnectedEvent*>(event);
        handleDisconnectedEvent(record->getSessionNumber(), record->getHostname());
    } else if (type == ConnectionErrorEvent::getEventID()) {
        handleConnectionErrorEvent(static_cast<ConnectionErrorEvent*>(event)->getSessionNumber());
    } else if (type == ShowControlPanelEvent::getEventID()) {
        focusWindow(m_controlPanel);
        // This flag also decides whether the M key in slotQuasiKey may bring the control panel to
        // the front, so showing and hiding the panel must keep it up to date.
        Globals::isGuiEnabled = true;
    } else if (type == HideControlPanelEvent::getEventID()) {
        Globals::isGuiEnabled = false;
        m_controlPanel->lower();
        m_controlPanel->hide();
    } else if (type == CodecChangedEvent::getEventID()) {
        handleCodecChangedEvent();
    } else if (type == ExperienceModeNotSupportedEvent::getEventID()) {
        handleExperienceModeNotSupportedEvent();
    }
}

// The three handlers below call a session that may fail in any way: the
// failure ends here, as one DEBUG line, and never leaves customEvent.

void UIDirector::handleDisconnectBySenderEvent(int number)
{
    try {
        // at() throws when the session was deactivated between the post and now; the catch below
        // turns that into a log line. The same catch takes failures of the disconnect call, so the
        // logged text does not always mean a missing number.
        IReceiverSession& session = *m_sessions.at(number);
        if (session.isConnected())
            session.disconnect(DisconnectBySender);
    } catch (...) {
        ZLOG_DEBUG("UIDirector::handleDisconnectBySenderEvent: Session not found!");
    }
}

void UIDirector::handleReconnectEvent(int number, const QString& reconnectInfo)
{
    try {
        IReceiverSession& session = *m_sessions.at(number);
        // The session may have been disconnected while the record waited in the queue. It is then
        // left alone, and its channel entries are not touched either.
        if (session.isConnected()) {
            // The reconnect deletes the session's channel wrappers and reports
            // nothing until it ends.
            forgetChannels(number);
            session.reconnect(reconnectInfo.toLatin1().toStdString());
        }
    } catch (...) {
        ZLOG_DEBUG("UIDirector::handleReconnectEvent: Session not found!");
    }
}

void UIDirector::handleConnectionErrorEvent(int number)
{
    try {
        IReceiverSession& session = *m_sessions.at(number);
        // Leaving here also skips the message: a connection that has already ended by another
        // route is not reported to the user as lost.
        if (!session.isConnected())
            return;
        // The session is disconnected before the message is raised, so the dead connection is
        // already being taken down when the user reads about it.
        session.disconnect(DisconnectNetworkTimeout);
        Error::error(Error::ConnectionLost, m_controlPanel, true);
    } catch (...) {
        ZLOG_DEBUG("UIDirector::handleConnectionErrorEvent: Session not found!");
    }
}

void UIDirector::handleDisconnectingEvent(int number, const QString& host)
{
    // A record for a session that was deactivated in the meantime is dropped, so no status appears
    // for a session the director no longer holds.
    if (m_sessions.find(number) != m_sessions.end())
        postStatus(translated("Disconnecting from") + QLatin1Char(' ') + host, false);
}

void UIDirector::handleDisconnectedEvent(int number, const QString& host)
{
    // deactivateSession may have removed the number after the record was posted. Past this test
    // m_views.at(number) below finds its entry, because activateSession and deactivateSession fill
    // and clear both tables together.
    if (m_sessions.find(number) == m_sessions.end())
        return;
    postStatus(translated("Disconnected from") + QLatin1Char(' ') + host, false);
    const auto window = m_windows.find(number);
    if (window != m_windows.end()) {
        window->second->slotDisconnected();
        // Forgetting the focused window matters for a later connect: slotFocusIn returns early
        // when the window equals m_focusedWindow, so a stale value would keep the audio from being
        // switched on when this window gets the focus again.
        if (m_focusedWindow == window->second)
            m_focusedWindow = nullptr;
    }
    m_views.at(number)->disconnected();
    forgetChannels(number);
    const int connected = countActiveSessions();
    // m_activeSessionCount counts activated sessions, connected or not. With three activated and
    // two still connected, 2 != 3 and connecting is enabled; if all of them are connected there is
    // nothing left to connect and the state stays as it is.
    if (connected != m_activeSessionCount)
        m_controlPanel->enableConnect(true);
    // These controls are handled only when no connection is left. As long as one session is still
    // connected, the disconnect command stays available and the network timeout and USB controls
    // are not touched.
    if (connected == 0) {
        m_controlPanel->enableDisconnect(false);
        m_controlPanel->enableNetworkTimeout(boolSetting(Keys::NetworkTimeoutIsMutable, true));
        applyMutable(*m_usbIsMutableHandler, Keys::UsbIsMutable);
        applyMutable(*m_usbIsEnabledHandler, "Usb.IsEnabled.IsMutable");
        applyMutable(*m_usbActiveSessionHandler, "Usb.ActiveSession.IsMutable");
    }
    m_controlPanel->setupConnectSignals(false, true);
    applyMutable(*m_experienceIsMutableHandler, Keys::ExperienceIsMutable);
    applyMutable(*m_experienceModeHandler, "Experience.Mode.IsMutable");
}

// A codec change affects the experience setting in two ways: its value is applied again first, and
// then whether its widgets may be changed. The record's session number is not needed, since the
// setting is receiver-wide.
void UIDirector::handleCodecChangedEvent()
{
    applyValue(*m_experienceModeHandler, Keys::ExperienceMode);
    applyMutable(*m_experienceIsMutableHandler, Keys::ExperienceIsMutable);
}

void UIDirector::handleExperienceModeNotSupportedEvent()
{
    applyMutable(*m_experienceModeHandler, "Experience.Mode.IsMutable");
}

// ---- queries and commands ----

bool UIDirector::isConnected()
{
    // Looks at every session whatever the receiver mode, unlike countActiveSessions, which in
    // plain mode looks at the first entry only.
    for (const auto& entry : m_sessions)
        if (entry.second->isConnected())
            return true;
    return false;
}

namespace {

bool isPlainMode()
{
    return !Globals::isTraderReceiver && !Globals::isEnterpriseReceiver && !Globals::isEmbeddedReceiver;
}

} // namespace

// Counts connected sessions, not activated ones. In plain mode the result is 0 or 1, taken from
// the first table entry; in the other modes each entry is asked. An empty table gives 0 in both
// cases.
int UIDirector::countActiveSessions()
{
    if (isPlainMode())
        return !m_sessions.empty() && m_sessions.begin()->second->isConnected() ? 1 : 0;
    int count = 0;
    for (const auto& entry : m_sessions)
        count += entry.second->isConnected() ? 1 : 0;
    return count;
}

// Same scheme for sessions that are still connecting. slotDisableGlobalUsernamePassword relies on
// it: the global credentials stay enabled until this count is 0.
int UIDirector::countConnectingSessions()
{
    if (isPlainMode())
        return !m_sessions.empty() && m_sessions.begin()->second->isConnecting() ? 1 : 0;
    int count = 0;
    for (const auto& entry : m_sessions)
        count += entry.second->isConnecting() ? 1 : 0;
    return count;
}

// Sessions that are still connecting are skipped. The director's disconnect slots only post
// records and forget channels, and entries leave m_sessions in deactivateSession, so the reports
// raised here do not disturb the loop.
void UIDirector::disconnectAll()
{
    for (const auto& entry : m_sessions)
        if (entry.second->isConnected())
            entry.second->disconnect(DisconnectByReceiver);
}

// Goes from the window to its number and from there to the session; a null or unknown window is
// ignored. Unlike disconnectAll it does not ask whether the session is connected, so the call also
// reaches one that is still connecting.
void UIDirector::disconnect(DisplayViewWindow* window)
{
    if (!window)
        return;
    const auto found = m_windowNumbers.find(window);
    if (found == m_windowNumbers.end())
        return;
    const auto session = m_sessions.find(found->second);
    if (session != m_sessions.end())
        session->second->disconnect(DisconnectByReceiver);
}

void UIDirector::sendCtrlAltDel(DisplayViewWindow* window)
{
    if (!window)
        return;
    const auto found = m_windowNumbers.find(window);
    if (found == m_windowNumbers.end())
        return;
    const auto session = m_sessions.find(found->second);
    if (session != m_sessions.end())
        session->second->slotSendCtrlAltDel();
}

// Follows view, window, number and session through four tables and answers false as soon as a link
// is missing, for instance for a null view or one whose session has been deactivated.
bool UIDirector::isConnected(DisplayView* view)
{
    const auto window = m_viewWindows.find(view);
    if (window == m_viewWindows.end())
        return false;
    const auto number = m_windowNumbers.find(window->second);
    if (number == m_windowNumbers.end())
        return false;
    const auto session = m_sessions.find(number->second);
    return session != m_sessions.end() && session->second->isConnected();
}

} // namespace Receiver
