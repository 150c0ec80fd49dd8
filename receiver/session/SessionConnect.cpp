// The connect sequence: the request on the GUI thread, the connect and reconnect
// threads' common base, the connect thread and its failure table.

#include "ConnectThread.h"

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
#include "Sleep.h"

#include <Ice/Ice.h>
#include <IceUtil/UUID.h>
#include <ReceiverSessionIce.h>

#include <QRegularExpression>
#include <QThread>

namespace Receiver {

namespace {

// The security status of a sender whose console its remote management console holds.
const int ConsoleEnabledStatus = 10;
// Used when the connect text names no port, or has something after the colon that is not a plain
// number.
const unsigned int DefaultSenderPort = 42966;

// The host and the port of a connect text: the host is the text before the
// first match of ":[0-9]+" (the whole text without one), the port everything
// after that colon when it is an unsigned decimal number, else 42966.
void splitHostAndPort(const QString& text, QString& host, unsigned int& port)
{
    port = DefaultSenderPort;
    // Static, so the pattern is built once and shared by later calls.
    static const QRegularExpression portPattern(QStringLiteral(":[0-9]+"));
    const int at = text.indexOf(portPattern, 0);
    if (at < 0) {
        host = text;
        return;
    }
    host = text.left(at);
    bool isNumber = false;
    // For "pc7:4000" the match is at 3, so the host is "pc7" and the port 4000. For "pc7:40a" the
    // pattern still matches ":40", but "40a" is no number: the host is "pc7" and the port stays
    // 42966.
    const unsigned int value = text.mid(at + 1).toUInt(&isNumber, 10);
    if (isNumber)
        port = value;
}

} // namespace

// ---- the request (GUI thread) ----

void ReceiverSession::connectAsync(QString text)
{
    // No exception leaves the request. A failure to start the thread is reported through both the
    // Qt signal and m_unableToConnectSignal, while failures after the start are reported by
    // connectSync().
    try {
        parseAndConnectAsync(text);
    } catch (...) {
        emit signalUnableToConnect(*this);
        m_unableToConnectSignal.fire();
    }
}

// Does nothing, and reports nothing, when the session is connected or a connect or reconnect
// thread is still running. The host and port are stored in the session because the thread reads
// them later, for instance in pairDeviceFactory().
void ReceiverSession::parseAndConnectAsync(QString text)
{
    if (isConnected())
        return;
    if (isConnecting())
        return;
    m_connectingSignal.fire();
    QString host;
    splitHostAndPort(text, host, m_port);
    m_hostname = host;
    // Tested again after the signal has fired: a connect begun since the first test must not get a
    // second thread beside it.
    if (!isConnecting())
        createConnectThread();
}

void ReceiverSession::createConnectThread()
{
    m_connectReconnectThread = new ConnectThread(this);
    // Detached, so nobody joins the thread; its end is seen by polling isConnecting().
    m_connectReconnectThread->start().detach();
}

bool ReceiverSession::isConnecting() const
{
    try {
        // The local handle keeps the thread object alive during the question, even if the member
        // is given another thread meanwhile.
        const IceUtil::Handle<ConnectReconnectThread> thread = m_connectReconnectThread;
        if (!thread)
            return false;
        return thread->isAlive();
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSession::isConnecting(): " << e);
        return false;
    } catch (...) {
        ZLOG_DEBUG("ReceiverSession::isConnecting(): Unhandled exception");
        return false;
    }
}

// Stops a running connect or reconnect and blocks until it has ended. It must not be called on
// that thread itself, which would then wait for its own end.
void ReceiverSession::destroyConnectReconnectThread()
{
    try {
        const IceUtil::Handle<ConnectReconnectThread> thread = m_connectReconnectThread;
        if (!thread)
            return;
        if (!isConnecting())
            return;
        thread->stop();
        // A detached thread cannot be joined, so its end is polled every 10 ms.
        while (isConnecting())
            ZyrUtilities::Sleep().msleep(10);
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("ReceiverSession::destroyConnectReconnectThread() " << e << " joining connection thread.");
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::destroyConnectReconnectThread() unexpected exception joining connection thread.");
    }
}

// ---- the connect and reconnect threads' base ----

IceUtil::Monitor<IceUtil::Mutex> ReceiverSession::ConnectReconnectThread::m_mutex;
// Static like the monitor that guards it, so the threads of all sessions share one turn: one
// connect or reconnect runs at a time in the process.
bool ReceiverSession::ConnectReconnectThread::m_turnTaken = false;

ReceiverSession::ConnectReconnectThread::ConnectReconnectThread(ReceiverSession* session) : m_session(session) {}

ReceiverSession::ConnectReconnectThread::~ConnectReconnectThread() = default;

IceUtil::ThreadControl ReceiverSession::ConnectReconnectThread::start()
{
    // Set before the thread starts. Set afterwards, it could overwrite the false that leave()
    // writes when the thread ends quickly, and isConnecting() would then wait for a thread already
    // gone.
    m_alive = true;
    return IceUtil::Thread::start();
}

// Asks the thread to end and returns without waiting. The steps cover the places where it may be
// blocked: the wait for its turn, a credential prompt and a call on the security connection.
void ReceiverSession::ConnectReconnectThread::stop()
{
    // Set before the monitor is locked: a thread in enter() either sees the flag in its test or is
    // already waiting and gets the notification, so the wake-up is not lost.
    m_stop = true;
    {
        // A thread still waiting for its turn gives up.
        IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_mutex);
        m_mutex.notifyAll();
    }
    {
        // A credential prompt the thread waits in ends as cancelled.
        std::lock_guard<std::mutex> lock(m_qthreadMutex);
        if (m_qthread)
            m_qthread->requestInterruption();
    }
    closeSecurityConnection();
}

// Breaks a remote call that is blocked on the security connection, since the flag alone would not
// be noticed until that call returned. Without a security context there is nothing to close.
void ReceiverSession::ConnectReconnectThread::closeSecurityConnection()
{
    try {
        std::lock_guard<std::mutex> guard(m_session->m_securityContextMutex);
        if (!m_session->m_securityContext)
            return;
        const Ice::ConnectionPtr connection = m_session->m_securityContext->securityProxy()->ice_getCachedConnection();
        // Ice returns null when the proxy has no cached connection; this is then logged like any
        // other failure.
        if (!connection)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // A forceful close does not wait for outstanding calls but makes them fail.
        connection->close(Ice::ConnectionCloseForcefully);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ConnectReconnectThread::run " << e);
    } catch (...) {
        ZLOG_ERROR("ConnectReconnectThread::run(): Unexpected exception");
    }
}

// Records the current thread for stop() and waits for the shared turn. The result must be handed
// to leave(), which has to be called in either case.
bool ReceiverSession::ConnectReconnectThread::enter()
{
    {
        std::lock_guard<std::mutex> lock(m_qthreadMutex);
        m_qthread = QThread::currentThread();
    }
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_mutex);
    // The condition is tested in a loop because notifyAll() wakes all waiters, of which one gets
    // the turn and the others wait again.
    while (m_turnTaken && !m_stop)
        m_mutex.wait();
    // A stopped thread gives up even if the turn has just become free, and leaves it for another
    // waiter.
    if (m_stop)
        return false;
    m_turnTaken = true;
    return true;
}

void ReceiverSession::ConnectReconnectThread::leave(bool hadTurn)
{
    {
        std::lock_guard<std::mutex> lock(m_qthreadMutex);
        // Cleared under the lock while the thread still runs, so stop() cannot ask a QThread
        // object that has ended with its thread.
        m_qthread = nullptr;
    }
    // From here destroyConnectReconnectThread() may return and the session may go, so the rest
    // uses static members alone and leaves m_session untouched.
    m_alive = false;
    // A thread that gave up in enter() must not release the turn, which may belong to another
    // thread.
    if (!hadTurn)
        return;
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_mutex);
    m_turnTaken = false;
    m_mutex.notifyAll();
}

// ---- the connect thread ----

void ReceiverSession::ConnectThread::run()
{
    const bool turn = enter();
    if (turn) {
        // Nothing may escape before leave(): the turn would stay taken and later connects of all
        // sessions would wait for it.
        try {
            m_session->connectSync();
        } catch (const Ice::Exception& e) {
            ZLOG_ERROR("ConnectThread::run(): " << e);
        } catch (...) {
            ZLOG_ERROR("ConnectThread::run(): Unexpected exception!");
        }
    }
    leave(turn);
}

// Runs the whole connect on the connect thread and turns each kind of failure into its own
// outcome. The cleanup comes before the outcome is announced, so whoever handles it finds no
// half-built link.
void ReceiverSession::connectSync()
{
    try {
        const Sender::IDisplayPropertiesPtr properties = linkToSender();
        pairDeviceFactory();
        // A connect stopped while its outcome waits for the GUI thread leaves no
        // link behind: its session may be going.
        if (!handOver(new ConnectedEvent, properties))
            cleanFailedConnect();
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
    // Reached after success and handled failures alike, so a failed first attempt counts as the
    // first.
    m_isFirstConnectAttempt = false;
}

void ReceiverSession::pairDeviceFactory(const char* failureLine)
{
    try {
        IceFacade* facade = IceFacade::Instance();
        const ZyrCore::ReceiverSessionIcePtr factory = facade->createReceiverSession(*this);
        {
            std::lock_guard<std::mutex> guard(m_deviceFactoryMutex);
            // Stored before it is connected, so that a failure further down leaves it where
            // dropFailedLink() can have it destroyed.
            m_deviceFactory = factory;
        }
        if (!factory)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        factory->setTimeout(m_errorTimeout);
        const Sender::ISenderIntfPrx sender = senderProxy();
        if (!sender)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // The peer gets the host and port this session connects to in place of those in the
        // sender's proxy. The unchecked cast makes no remote call to verify the type.
        const ZyrCore::SenderSessionIceIntfPrx peer = ZyrCore::SenderSessionIceIntfPrx::uncheckedCast(
            ZyrUtilities::IceProxyBuilder::replaceHostAndPort(sender->getSenderDeviceFactory(),
                                                              m_hostname.toLatin1().toStdString(), m_port));
        // Fresh ids for each pairing, so a new attempt does not share them with an earlier one.
        const std::string first = IceUtil::generateUUID();
        const std::string second = IceUtil::generateUUID();
        factory->connect(peer, facade->getAdapter(), "", second, first);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR(failureLine << e);
        // Thrown on after logging, so that connectSync() cleans up and reports the failure.
        throw;
    }
}

void ReceiverSession::cleanFailedConnect()
{
    // Continuous updates and the connected flag go off before the link is dropped, so
    // slotRequestImageUpdateFromSender() returns early while the proxies disappear.
    slotRequestImageUpdatesFromSenderContinuously(false);
    m_isConnected = false;
    m_isReconnecting = false;
    dropFailedLink("ReceiverSession::cleanFailedConnect(): Exception");
}

void ReceiverSession::dropFailedLink(const char* failureLine)
{
    // The device factory of a failed attempt goes too: it holds the session,
    // and its peer at the sender stays paired otherwise.
    try {
        destroyDeviceFactory();
    } catch (...) {
        ZLOG_ERROR(failureLine);
    }
    // A separate try block, so the security context and the proxies are dropped even when
    // destroying the device factory failed.
    try {
        deleteSecurityContext(true);
        deleteProxies();
    } catch (...) {
        ZLOG_ERROR(failureLine);
    }
}

} // namespace Receiver
