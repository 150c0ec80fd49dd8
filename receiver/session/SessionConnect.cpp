// The connect sequence: the request on the GUI thread, the connect thread, its
// failure table and the cancellation a teardown needs.

#include "ReceiverSession.h"

#include "AuthenticationCancelledException.h"
#include "BadSenderSecurityContextException.h"
#include "ConnectEvents.h"
#include "ConnectFailureExceptions.h"
#include "IceFacade.h"
#include "IceProxyBuilder.h"
#include "Logger.h"
#include "NotAuthenticatedException.h"
#include "NotAuthorizedException.h"
#include "ProxyContainer.h"
#include "QtString.h"
#include "ReceiverSecurityContext.h"
#include "SenderAddress.h"

#include <Ice/Ice.h>
#include <IceUtil/UUID.h>
#include <ReceiverSessionIce.h>

#include <chrono>

namespace Receiver {

namespace {

// The security status of a sender whose console its remote management console holds.
const int ConsoleEnabledStatus = 10;

// Connects and reconnects of every session of the process run one at a time.
std::timed_mutex& connectMutex()
{
    static std::timed_mutex mutex;
    return mutex;
}

} // namespace

void ReceiverSession::connectAsync(QString text)
{
    try {
        parseAndConnectAsync(text);
    } catch (...) {
        emit signalUnableToConnect(*this);
        m_unableToConnectSignal.fire();
    }
}

bool ReceiverSession::isConnecting() const
{
    return m_connectThreadAlive;
}

void ReceiverSession::parseAndConnectAsync(QString text)
{
    if (isConnected() || isConnecting())
        return;
    m_connectingSignal.fire();
    std::string host;
    unsigned int port = SenderAddress::DefaultPort;
    if (!SenderAddress::parse(text.trimmed(), host, port)) {
        ZLOG_ERROR("ReceiverSession::parseAndConnectAsync: invalid sender address " << text);
        throw ZyrUtilities::InvalidSenderAddressException();
    }
    m_hostname = QString::fromStdString(host);
    m_port = port;
    if (isConnecting())
        return;
    startConnectThread([this] { connectSync(); });
}

void ReceiverSession::startConnectThread(const std::function<void()>& body)
{
    if (m_connectThread.joinable())
        m_connectThread.join();  // the previous connect has ended
    const std::shared_ptr<std::atomic<bool>> token = std::make_shared<std::atomic<bool>>(true);
    m_connectToken = token;
    m_connectThreadAlive = true;
    try {
        m_connectThread = std::thread([this, token, body] {
            std::unique_lock<std::timed_mutex> lock(connectMutex(), std::defer_lock);
            while (*token && !lock.try_lock_for(std::chrono::milliseconds(50))) {
            }
            if (*token) {
                try {
                    body();
                } catch (const Ice::Exception& e) {
                    ZLOG_ERROR("ConnectThread::run(): " << e);
                } catch (...) {
                    ZLOG_ERROR("ConnectThread::run(): Unexpected exception!");
                }
            }
            m_isReconnecting = false;
            m_connectThreadAlive = false;
        });
    } catch (...) {
        m_connectThreadAlive = false;
        throw;
    }
}

void ReceiverSession::connectSync()
{
    const std::shared_ptr<std::atomic<bool>> token = m_connectToken;
    try {
        const Sender::IDisplayPropertiesPtr properties = linkToSender();
        if (!properties)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        pairDeviceFactory();
        if (!*token)
            throw ZyrUtilities::Exception("The connect was cancelled.");
        postCustomEvent(new ConnectedEvent, properties);
    } catch (const SecurityNS::BadSenderSecurityContextException& e) {
        cleanFailedConnect();
        if (static_cast<int>(e.getSecurityStatus()) == ConsoleEnabledStatus) {
            emit signalRaskConsoleEnabledException(*this);
            m_consoleEnabledSignal.fire();
        }
    } catch (const SecurityNS::AuthenticationCancelledException&) {
        cleanFailedConnect();
        postCustomEvent(new AuthenticationCancelledEvent, nullptr);
    } catch (const SecurityNS::NotAuthenticatedException&) {
        cleanFailedConnect();
        postCustomEvent(new ConnectFailureNotAuthenticatedEvent, nullptr);
    } catch (const SecurityNS::NotAuthorizedException&) {
        cleanFailedConnect();
        postCustomEvent(new ConnectFailureNotAuthorizedEvent, nullptr);
    } catch (const ZyrUtilities::DnsLookupFailureException&) {
        cleanFailedConnect();
        postCustomEvent(new ConnectFailureDnsLookupEvent, nullptr);
    } catch (const ZyrUtilities::ConnectTimeoutException&) {
        cleanFailedConnect();
        postCustomEvent(new ConnectFailureConnectTimeoutEvent, nullptr);
    } catch (const ZyrUtilities::Exception& e) {
        ZLOG_ERROR("ReceiverSession::connectSync: " << e);
        cleanFailedConnect();
        postCustomEvent(new ConnectFailureUnknownEvent, nullptr);
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::connectSync: Unhandled exception.");
        cleanFailedConnect();
        postCustomEvent(new ConnectFailureUnknownEvent, nullptr);
    }
    m_isFirstConnectAttempt = false;
}

void ReceiverSession::pairDeviceFactory()
{
    try {
        IceFacade* facade = IceFacade::Instance();
        const ZyrCore::ReceiverSessionIcePtr factory = facade->createReceiverSession(*this);
        {
            std::lock_guard<std::mutex> guard(m_deviceFactoryMutex);
            m_deviceFactory = factory;
        }
        if (!factory)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        factory->setTimeout(linkTimeoutMs());
        const Sender::ISenderIntfPrx sender = senderProxy();
        if (!sender)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        const ZyrCore::SenderSessionIceIntfPrx peer = ZyrCore::SenderSessionIceIntfPrx::uncheckedCast(
            ZyrUtilities::IceProxyBuilder::replaceHostAndPort(sender->getSenderDeviceFactory(),
                                                              m_hostname.toStdString(), m_port));
        const std::string first = IceUtil::generateUUID();
        const std::string second = IceUtil::generateUUID();
        factory->connect(peer, facade->getAdapter(), "", second, first);
    } catch (const Ice::Exception& e) {
        ZLOG_ERROR("ReceiverSession::connectSync() Exception creating device factory " << e);
        throw;
    }
}

ZyrCore::ReceiverSessionIcePtr ReceiverSession::deviceFactory() const
{
    std::lock_guard<std::mutex> guard(m_deviceFactoryMutex);
    return m_deviceFactory;
}

void ReceiverSession::destroyDeviceFactory()
{
    ZyrCore::ReceiverSessionIcePtr factory;
    {
        std::lock_guard<std::mutex> guard(m_deviceFactoryMutex);
        std::swap(factory, m_deviceFactory);
    }
    if (!factory)
        return;
    try {
        factory->destroy();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReceiverSession::disconnect() " << e << " deleting sessions!");
    }
}

void ReceiverSession::reconnect(const std::string& reconnectInfo)
{
    QMutexLocker lock(&m_connectionMutex);
    if (!isConnected())
        return;
    m_isConnected = false;
    m_isReconnecting = true;
    slotRequestImageUpdatesFromSenderContinuously(false);
    stopConnectThread();
    try {
        initLens();
        // Nothing more goes to the old sender; the picture stays until the new one.
        unlinkFromSender(false);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReceiverSession::reconnect() " << e << " deleting sessions!");
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::reconnect() Unexpected exception deleting session!");
    }
    reconnectAsync(m_hostname, reconnectInfo);
}

void ReceiverSession::reconnectAsync(QString, const std::string& reconnectInfo)
{
    try {
        if (isConnecting())
            return;
        m_isReconnecting = true;
        startConnectThread([this, reconnectInfo] { runReconnect(reconnectInfo); });
    } catch (...) {
        m_isReconnecting = false;
        emit signalDisconnected(*this);
        m_disconnectedSignal.fire(DisconnectBySender);
    }
}

void ReceiverSession::runReconnect(const std::string& reconnectInfo)
{
    const std::shared_ptr<std::atomic<bool>> token = m_connectToken;
    // A second apart, stopping early when cancelled.
    const auto pause = [&token] {
        for (int i = 0; i < 20 && *token; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    bool found = false;
    for (int attempt = 0; attempt < 5 && *token && !found; ++attempt) {
        std::string id;
        try {
            id = IceFacade::Instance()->getIdOfSender(m_hostname, m_port);
        } catch (...) {
            pause();
            continue;  // not reachable yet
        }
        if (id.empty())
            break;  // a new instance cannot be told from the old one
        if (id != m_senderId)
            found = true;
        else
            pause();
    }
    if (found) {
        reconnectSync(reconnectInfo);
        return;
    }
    ZLOG_ERROR("ReconnectThread::run(): New sender not started!");
    cleanFailedConnect();
    postCustomEvent(new DisconnectEvent, nullptr);
}

void ReceiverSession::reconnectSync(const std::string& reconnectInfo)
{
    const std::shared_ptr<std::atomic<bool>> token = m_connectToken;
    try {
        const Sender::IDisplayPropertiesPtr properties = linkToSender(reconnectInfo);
        if (!properties)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        pairDeviceFactory();
        if (!*token)
            throw ZyrUtilities::Exception("The reconnect was cancelled.");
        postCustomEvent(new ReconnectedEvent, properties);
        return;
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReceiverSession::reconnectSync: " << e);
    } catch (const ZyrUtilities::Exception& e) {
        ZLOG_ERROR("ReceiverSession::reconnectSync: " << e);
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::reconnectSync: Unhandled exception.");
    }
    cleanFailedConnect();
    postCustomEvent(new DisconnectEvent, nullptr);
}

void ReceiverSession::cleanFailedConnect()
{
    slotRequestImageUpdatesFromSenderContinuously(false);
    m_isConnected = false;
    m_isReconnecting = false;
    try {
        unlinkFromSender(true);
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::cleanFailedConnect(): Exception");
    }
}

void ReceiverSession::stopConnectThread()
{
    *m_connectToken = false;
    if (m_connectThreadAlive) {
        // A log-in waiting on the sender fails at once.
        std::lock_guard<std::mutex> guard(m_securityContextMutex);
        if (m_securityContext) {
            try {
                const Ice::ConnectionPtr connection = m_securityContext->securityProxy()->ice_getCachedConnection();
                if (connection)
                    connection->close(Ice::ConnectionCloseForcefully);
            } catch (const Ice::Exception& e) {
                ZLOG_ERROR("ConnectReconnectThread::run " << e);
            } catch (...) {
                ZLOG_ERROR("ConnectReconnectThread::run(): Unexpected exception");
            }
        }
    }
    if (!m_connectThread.joinable())
        return;
    if (m_connectThread.get_id() == std::this_thread::get_id())
        m_connectThread.detach();  // a slot on the connect thread itself: it ends on its own
    else
        m_connectThread.join();
}

} // namespace Receiver
