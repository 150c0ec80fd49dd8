// Connecting sessions: the three ways in, and what follows a connect or reconnect.
#include "UIDirector.h"

#include "ConnectionFailureException.h"
#include "VrxMainUI.h"
#include "Directory.h"
#include "DirectoryFactory.h"
#include "DisplayView.h"
#include "DisplayViewWindow.h"
#include "Globals.h"
#include "IReceiverSession.h"
#include "Logger.h"
#include "ReceiverSecurityContext.h"
#include "SettingKeys.h"

#include <QCoreApplication>
#include <QTimer>

namespace Receiver {

// Pairs names with sessions in the iteration order of m_sessions and only records them; nothing is
// connected. With three sessions and the hosts a and b, the first gets a, the second b and the
// third is unchanged. Surplus hosts are ignored.
void UIDirector::setHostnames(const std::vector<std::string>& hosts)
{
    // One name per session as a rule; sessions beyond the list keep what they had.
    std::size_t i = 0;
    for (const auto& entry : m_sessions) {
        if (i >= hosts.size())
            break;
        m_hostnames[entry.first] = QString::fromLocal8Bit(hosts[i++].c_str());
    }
    m_controlPanel->populateRemoteUSBHosts();
}

// Connects the first session in m_sessions. The overload below reports a busy session by throwing,
// and that is turned into a log line here.
void UIDirector::connectToSender(const std::string& host)
{
    // The first map entry is dereferenced below, so a nonzero count has to mean that m_sessions is
    // not empty.
    if (m_activeSessionCount == 0) {
        ZLOG_ERROR("UIDirector::connectToSender: no sessions exist, cannot connect");
        return;
    }
    try {
        connectToSender(*m_sessions.begin()->second, host);
    } catch (const ZyrUtilities::ConnectionFailureException& e) {
        ZLOG_WARN("UIDirector::slotConnectToSender: " << e.what());
    }
}

// Starts a connection and returns before it is up. A session that is still connecting throws, one
// already connected to this host is left alone, and one connected elsewhere is disconnected first.
// Callers must be ready for ConnectionFailureException.
void UIDirector::connectToSender(IReceiverSession& session, const std::string& host)
{
    const int n = session.getId();
    if (session.isConnecting())
        throw ZyrUtilities::ConnectionFailureException();
    const QString hostText = QString::fromLocal8Bit(host.c_str());
    // Both tests are needed, because setHostnames can record a name long before any connection
    // exists. The comparison is case-sensitive, so the same host in different capitals counts as a
    // new one.
    if (m_hostnames[n] == hostText && session.isConnected())
        return;
    if (session.isConnected())
        session.disconnect(DisconnectByReceiver);
    // Must be recorded before connectAsync: openChannelsAndUpdates reads the name back for the
    // window when the session comes up.
    m_hostnames[n] = hostText;
    m_controlPanel->beginConnect(host);
    postStatus(QCoreApplication::translate("QObject", "Connecting to") + QLatin1Char(' ') + hostText, true);
    // A session without a window still connects; only the title is skipped. A non-empty caption
    // setting wins over the host name.
    const auto window = m_windows.find(n);
    if (window != m_windows.end()) {
        const ZyrUtilities::QProperty* captionSetting = sessionSetting(Keys::SessionWindowCaption, n);
        const QString caption = captionSetting ? captionSetting->slotGetValueAsQString() : QString();
        window->second->setWindowTitle(caption.isEmpty() ? hostText : caption);
    }
    session.connectAsync(hostText);
}

// Connects the sessions that are not yet connected to their recorded hosts. Only enterprise,
// trader and embedded receivers do this; any other kind returns without action. The enterprise
// kind logs in to the directory again first, unless the global credentials are already enabled.
void UIDirector::connectAll()
{
    if (Globals::isEnterpriseReceiver) {
        if (!SecurityNS::ReceiverSecurityContext::isGlobalUsernamePasswordEnabled()) {
            // A failed log-in ends it here, without a word.
            try {
                DirectoryFactory::Instance()->createDirectory()->reAuthenticateDirectory();
            } catch (...) {
                return;
            }
        }
    } else if (!Globals::isTraderReceiver && !Globals::isEmbeddedReceiver) {
        return;
    }
    for (const auto& entry : m_sessions) {
        IReceiverSession& session = *entry.second;
        // A connected session is left as it is, even if setHostnames has since recorded another
        // name for it.
        if (session.isConnected())
            continue;
        try {
            connectToSender(session, m_hostnames[entry.first].toUtf8().toStdString());
        } catch (const ZyrUtilities::ConnectionFailureException& e) {
            // Caught inside the loop, so one session that is still connecting does not keep the
            // rest from being started.
            ZLOG_WARN("UIDirector::connectAll: " << e.what());
        }
    }
    // The 100 milliseconds count from the moment the last connection was started, not from its
    // completion. The timeout leads to slotDisableGlobalUsernamePassword through the binding made
    // in doActivate.
    if (Globals::isEnterpriseReceiver)
        m_globalCredentialsTimer->start(100);
}

// The part common to a first connect and a reconnect. Channel failures are absorbed by the create
// methods, so image updates are requested even when a channel could not be opened. The request
// limit is set before the continuous updates begin.
void UIDirector::openChannelsAndUpdates(IReceiverSession& session)
{
    createAudioSession(session);
    createMicSession(session);
    createKeybdMouseSession(session);
    createUsbSession(session);
    createClipboardSession(session);
    session.setMaxImageUpdateRequests(intSetting(Keys::MaxImageUpdateRequests, 4));
    session.slotRequestImageUpdatesFromSenderContinuously();
    const int n = session.getId();
    const auto window = m_windows.find(n);
    if (window != m_windows.end()) {
        // at() throws when the id is missing, so every session with a window must have a view
        // under the same id.
        m_views.at(n)->connected();
        window->second->connected(m_hostnames[n]);
    }
}

// With one of three sessions connected, disconnect becomes available and connect is left as it
// was; once all three are connected, connect is switched off as well.
void UIDirector::enableConnectButtons()
{
    const int connected = countActiveSessions();
    if (connected > 0)
        m_controlPanel->enableDisconnect(true);
    if (connected == m_activeSessionCount)
        m_controlPanel->enableConnect(false);
    m_controlPanel->enableNetworkTimeout(false);
    m_controlPanel->setupConnectSignals(true, false);
}

// Follows a first connect. Beyond what slotReconnected does, it posts the status, tells the
// control panel and pushes the experience settings. A push needed in both cases has to be added to
// both methods.
void UIDirector::slotConnected(IReceiverSession& session)
{
    openChannelsAndUpdates(session);
    postStatus(QCoreApplication::translate("QObject", "Connected "), false);
    m_controlPanel->connected();
    applyMutable(*m_imageCodecIsMutableHandler, Keys::ImageCodecIsMutable);
    applyValue(*m_imageCodecQualityHandler, Keys::ImageCodecQuality);
    applyMutable(*m_imageCodecQualityHandler, "ImageCodec.Quality.IsMutable");
    applyValue(*m_imageCodecIsBoostEnabledHandler, Keys::ImageCodecIsBoostEnabled);
    applyMutable(*m_imageCodecIsBoostEnabledHandler, "ImageCodec.IsBoostEnabled.IsMutable");
    applyValue(*m_experienceMinImageQualityHandler, Keys::ExperienceMinImageQuality);
    applyValue(*m_experienceMinUpdateRateHandler, Keys::ExperienceMinUpdateRate);
    applyValue(*m_experienceModeHandler, Keys::ExperienceMode);
    enableConnectButtons();
    applyValue(*m_audioIsFollowsFocusEnabledHandler, Keys::AudioIsFollowsFocusEnabled);
    // Pushed here as well because createUsbSession does so only when it obtained a channel.
    applyMutable(*m_usbActiveSessionHandler, "Usb.ActiveSession.IsMutable");
    applyMutable(*m_experienceIsMutableHandler, Keys::ExperienceIsMutable);
}

// The channels are requested anew, and those kept in tables replace the entries from before under
// the same session id.
void UIDirector::slotReconnected(IReceiverSession& session)
{
    openChannelsAndUpdates(session);
    applyMutable(*m_imageCodecIsMutableHandler, Keys::ImageCodecIsMutable);
    applyValue(*m_imageCodecQualityHandler, Keys::ImageCodecQuality);
    applyMutable(*m_imageCodecQualityHandler, "ImageCodec.Quality.IsMutable");
    applyValue(*m_imageCodecIsBoostEnabledHandler, Keys::ImageCodecIsBoostEnabled);
    applyMutable(*m_imageCodecIsBoostEnabledHandler, "ImageCodec.IsBoostEnabled.IsMutable");
    enableConnectButtons();
    applyValue(*m_audioIsFollowsFocusEnabledHandler, Keys::AudioIsFollowsFocusEnabled);
    applyMutable(*m_usbActiveSessionHandler, "Usb.ActiveSession.IsMutable");
}

} // namespace Receiver
