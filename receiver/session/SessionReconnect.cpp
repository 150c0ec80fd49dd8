// The reconnect a sender asks for: the old link dropped on the GUI thread, the
// reconnect thread's wait for the new sender instance, the reconnect itself.

#include "ReconnectThread.h"

#include "ConnectEvents.h"
#include "Exception.h"
#include "IceFacade.h"
#include "Logger.h"
#include "QtString.h"
#include "Sleep.h"

#include <Ice/Ice.h>

#include <QMutexLocker>

namespace Receiver {

namespace {

const int ReconnectAttempts = 5;
const unsigned long AttemptPauseMs = 1000;

} // namespace

void ReceiverSession::reconnect(const std::string& reconnectInfo)
{
    QMutexLocker lock(&m_connectionMutex);
    if (!isConnected())
        return;
    m_isConnected = false;
    m_isReconnecting = true;
    const QString host = QString::fromLatin1(m_hostname.toLatin1());
    slotRequestImageUpdatesFromSenderContinuously(false);
    destroyRequestImageUpdateThread();
    destroyConnectReconnectThread();
    destroyConnectionStatusThread();
    destroySyncPulseThread();
    teardownStep("reconnect()", [this] { initLens(); });
    // Nothing more goes to the old sender; the picture stays until the new one.
    releaseLink(false, "reconnect()");
    reconnectAsync(host, reconnectInfo);
}

void ReceiverSession::reconnectAsync(QString, const std::string& reconnectInfo)
{
    try {
        if (isConnecting())
            return;
        createReconnectThread(reconnectInfo);
    } catch (...) {
        m_isReconnecting = false;
        emit signalDisconnected(*this);
        m_disconnectedSignal.fire(DisconnectBySender);
    }
}

void ReceiverSession::createReconnectThread(const std::string& reconnectInfo)
{
    m_connectReconnectThread = new ReconnectThread(this, reconnectInfo);
    m_connectReconnectThread->start().detach();
}

bool ReceiverSession::ReconnectThread::waitForNewSender()
{
    for (int attempt = 0; attempt < ReconnectAttempts; ++attempt) {
        if (m_stop)
            return false;
        std::string id;
        try {
            id = IceFacade::Instance()->getIdOfSender(m_session->m_hostname, m_session->m_port);
        } catch (...) {
            // Not reachable yet.
            if (m_stop)
                return false;
            ZyrUtilities::Sleep().msleep(AttemptPauseMs);
            continue;
        }
        // A sender without the identity query cannot be told from its old instance.
        if (id.empty())
            return false;
        if (id != m_session->m_senderId)
            return true;
        if (m_stop)
            return false;
        ZyrUtilities::Sleep().msleep(AttemptPauseMs);
    }
    return false;
}

void ReceiverSession::ReconnectThread::run()
{
    const bool turn = enter();
    const bool found = turn && waitForNewSender();
    try {
        if (found) {
            m_session->reconnectSync(m_reconnectInfo);
        } else {
            ZLOG_ERROR("ReconnectThread::run(): New sender not started!");
            m_session->cleanFailedReconnect();
            m_session->postCustomEvent(new DisconnectEvent, nullptr);
        }
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReconnectThread::run(): " << e);
    } catch (...) {
        ZLOG_ERROR("ReconnectThread::run(): Unexpected exception!");
    }
    // The session is done with before the thread reports itself ended: a
    // session that goes waits for that, and is not touched afterwards.
    m_session->m_isReconnecting = false;
    leave(turn);
}

void ReceiverSession::reconnectSync(const std::string& reconnectInfo)
{
    try {
        // The context authenticates with the reconnect information, never by prompt.
        const Sender::IDisplayPropertiesPtr properties = linkToSender(QStringLiteral("Default"), reconnectInfo);
        pairDeviceFactory("ReceiverSession::reconnectSync() Exception creating device factory ");
        // A reconnect stopped while its outcome waits for the GUI thread leaves
        // no link behind (its session may be going) and ends as any failed one.
        if (handOver(new ReconnectedEvent, properties))
            return;
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReceiverSession::reconnectSync: " << e);
    } catch (const ZyrUtilities::Exception& e) {
        ZLOG_ERROR("ReceiverSession::reconnectSync: " << e);
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::reconnectSync: Unhandled exception.");
    }
    cleanFailedReconnect();
    postCustomEvent(new DisconnectEvent, nullptr);
}

void ReceiverSession::cleanFailedReconnect()
{
    slotRequestImageUpdatesFromSenderContinuously(false);
    m_isConnected = false;
    m_isReconnecting = false;
    dropFailedLink("ReceiverSession::cleanFailedReconnect(): Exception");
}

} // namespace Receiver
