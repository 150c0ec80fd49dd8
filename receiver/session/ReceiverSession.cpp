#include "ReceiverSession.h"

#include "ConnectEvents.h"
#include "ConnectionStatusThread.h"
#include "DisplayModel.h"
#include "DisplayViewStandIn.h"
#include "Exception.h"
#include "IceFacade.h"
#include "Logger.h"
#include "ProxyContainer.h"
#include "QtString.h"
#include "ReceiverImpl.h"
#include "ReceiverSecurityContext.h"
#include "RequestImageUpdateThread.h"
#include "SessionSyncPulseThread.h"
#include "Sleep.h"

#include <Ice/Ice.h>
#include <ReceiverSessionIce.h>

#include <QMutexLocker>

#include <algorithm>
#include <sstream>

namespace Receiver {

std::atomic<int> ReceiverSession::m_sessionCount{0};

ReceiverSession::ReceiverSession(QObject* parent, const char* name)
    : IReceiverSession(parent, name),
      m_codecChangedSlot(this, &ReceiverSession::onCodecChanged),
      m_id(m_sessionCount++),
      m_syncPulseTime(2147483647, 2000)
{
    m_displayModel = new DisplayModel();
    m_displayView = new DisplayViewStandIn(*this, m_displayModel);
    initLens();
    connectModelAndView();
}

ReceiverSession::~ReceiverSession()
{
    stopConnectThread();
    disconnect(DisconnectByReceiver);
    // A link that never reached connected() is dropped too.
    unlinkFromSender(true);
    delete m_displayView;
    delete m_displayModel;
}

void ReceiverSession::connectModelAndView()
{
    DisplayViewStandIn* view = m_displayView;
    DisplayModel* model = m_displayModel;
    const Qt::ConnectionType direct = Qt::DirectConnection;
    QObject::connect(view, &DisplayViewStandIn::signalQuasiMode, this, &ReceiverSession::slotQuasiMode, direct);
    QObject::connect(view, &DisplayViewStandIn::signalQuasiKey, this, &ReceiverSession::slotQuasiKey, direct);
    QObject::connect(model, &DisplayModel::bufferEnd, this, &ReceiverSession::slotContinuousUpdate, direct);
    QObject::connect(model, &DisplayModel::bufferEnd, view, &DisplayViewStandIn::slotEnd, direct);
    QObject::connect(model, &DisplayModel::bufferChanged, view, &DisplayViewStandIn::paint, direct);
    QObject::connect(model, &DisplayModel::bufferCopy, view, &DisplayViewStandIn::slotCopy, direct);
    QObject::connect(model, &DisplayModel::bufferModify, view, &DisplayViewStandIn::slotModify, direct);
    QObject::connect(model, &DisplayModel::signalResolutionModified, view, &DisplayViewStandIn::slotResolutionModified,
                     direct);
    QObject::connect(model, &DisplayModel::signalResolutionModified, this, &ReceiverSession::slotResolutionModified,
                     direct);
    QObject::connect(model, &DisplayModel::signalCursorShapeChanged, view, &DisplayViewStandIn::slotSetCursorShape,
                     direct);
    QObject::connect(model, &DisplayModel::signalCursorPositionChanged, view,
                     &DisplayViewStandIn::slotSetCursorPosition, direct);
    QObject::connect(model, &DisplayModel::signalFloorOwnerChanged, view, &DisplayViewStandIn::slotFloorOwnerChanged,
                     direct);
    QObject::connect(this, &IReceiverSession::signalSendCtrlAltDel, view, &DisplayViewStandIn::slotSendCtrlAltDel,
                     direct);
}

// ---- connect, disconnect (the connect sequence builds on these) ----

void ReceiverSession::setSenderAddress(const QString& host, unsigned int port)
{
    m_hostname = host;
    m_port = port;
}

void ReceiverSession::setAuthenticatorId(const QString& id)
{
    m_authenticatorId = id;
}

Sender::IDisplayPropertiesPtr ReceiverSession::linkToSender(const std::string& reconnectInfo)
{
    // The first attempt ends with this link, up or failed: the log-in inside it
    // may still answer from the session's stored credentials.
    struct AttemptEnd
    {
        bool& isFirstAttempt;
        ~AttemptEnd() { isFirstAttempt = false; }
    } attemptEnd{m_isFirstConnectAttempt};
    {
        QMutexLocker lock(&m_imageRequestMutex);
        m_requestFullUpdate = true;
        m_numImageRequests = 0;
        m_maxImageRequests = 1;
    }
    try {
        IceFacade* facade = IceFacade::Instance();
        SecurityNS::ReceiverSecurityContext* context =
            facade->createSecurityContext(m_hostname, m_port,
                                          reconnectInfo.empty() ? m_authenticatorId : QString("Default"), reconnectInfo);
        {
            std::lock_guard<std::mutex> guard(m_securityContextMutex);
            m_securityContext = context;
        }
        connectSecurityContext();
        m_senderId = facade->getIdOfSender(m_hostname, m_port);
        ReceiverImpl* servant = new ReceiverImpl(*this, *m_displayModel);
        ZyrUtils::Connect(servant->m_codecChangedSignal, m_codecChangedSlot);
        m_proxies = new ProxyContainer();
        m_receiverImpl = servant;
        m_proxies->init(m_securityContext, m_hostname.toStdString(), m_port, m_displayModel, servant);
        getLensFromSender();
        if (!m_proxies->m_displayPrx)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        return m_proxies->m_displayPrx->getDisplayProperties();
    } catch (...) {
        unlinkFromSender(true);
        throw;
    }
}

void ReceiverSession::connectSecurityContext()
{
    using SecurityNS::ReceiverSecurityContext;
    ReceiverSecurityContext* context = m_securityContext;
    const Qt::ConnectionType direct = Qt::DirectConnection;
    QObject::connect(context, &ReceiverSecurityContext::signalGetUsernamePassword, this,
                     &ReceiverSession::slotGetUsernamePassword, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalGetNewPassword, this,
                     &ReceiverSession::slotGetNewPassword, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalPasswordChangeRequired, this,
                     &ReceiverSession::slotPasswordChangeRequired, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalPasswordChangeFailure, this,
                     &ReceiverSession::slotPasswordChangeFailure, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalNewPasswordTooShort, this,
                     &ReceiverSession::slotNewPasswordTooShort, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalOldPasswordInvalid, this,
                     &ReceiverSession::slotOldPasswordInvalid, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalStatusAuthenticating, this,
                     &ReceiverSession::slotStatusAuthenticating, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalStatusAuthorizing, this,
                     &ReceiverSession::slotStatusAuthorizing, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalStatusAuthenticated, this,
                     &ReceiverSession::slotStatusAuthenticated, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalStatusAuthorized, this,
                     &ReceiverSession::slotStatusAuthorized, direct);
}

void ReceiverSession::unlinkFromSender(bool senderReachable)
{
    destroyRequestImageUpdateThread();
    destroyConnectionStatusThread();
    destroySyncPulseThread();
    m_isConnected = false;
    destroyDeviceFactory();
    // The security context closes itself at the sender while it is reachable,
    // then the proxy container closes the connections.
    SecurityNS::ReceiverSecurityContext* context = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_securityContextMutex);
        std::swap(context, m_securityContext);
    }
    if (context) {
        if (!senderReachable)
            context->setSenderReachable(false);
        delete context;
    }
    {
        // Local work only: the sender connection is force-closed, then the
        // servant's calls in progress end.
        QMutexLocker lock(&m_connectionMutex);
        if (m_proxies) {
            delete m_proxies;  // waits for the servant's end
            m_proxies = nullptr;
        }
        m_receiverImpl = nullptr;
    }
}

Sender::ISenderIntfPrx ReceiverSession::senderProxy()
{
    QMutexLocker lock(&m_connectionMutex);
    return m_proxies ? m_proxies->m_senderPrx : Sender::ISenderIntfPrx();
}

Sender::ISenderDisplayIntfPrx ReceiverSession::displayProxy()
{
    QMutexLocker lock(&m_connectionMutex);
    return m_proxies ? m_proxies->m_displayPrx : Sender::ISenderDisplayIntfPrx();
}

ZyrCodec::ICodecIntfPrx ReceiverSession::codecProxy(bool oneway)
{
    QMutexLocker lock(&m_connectionMutex);
    if (!m_proxies)
        return ZyrCodec::ICodecIntfPrx();
    return oneway ? m_proxies->m_codecOnewayPrx : m_proxies->m_codecPrx;
}

void ReceiverSession::connected(Sender::IDisplayPropertiesPtr)
{
    m_isConnected = true;
    m_syncPulseTime.reset();
    setSenderTimeout();
    initCodec();
    createSyncPulseThread();
    createConnectionStatusThread();
    createRequestImageUpdateThread();
    m_displayView->setVisible(true);
    emit signalConnected(*this);
    m_connectedSignal.fire();
}

void ReceiverSession::reconnected(Sender::IDisplayPropertiesPtr)
{
    m_isConnected = true;
    m_syncPulseTime.reset();
    setSenderTimeout();
    initCodec();
    createSyncPulseThread();
    createConnectionStatusThread();
    createRequestImageUpdateThread();
    m_displayView->setVisible(true);
    emit signalReconnected(*this);
    m_reconnectedSignal.fire();
}

void ReceiverSession::disconnect(EmbeddedDisconnectReason reason)
{
    if (isConnecting()) {
        // A connect in progress ends without a report; its link goes.
        stopConnectThread();
        if (!m_isConnected)
            unlinkFromSender(true);
    }
    {
        QMutexLocker lock(&m_connectionMutex);
        if (!m_isConnected.exchange(false))
            return;
    }
    emit signalDisconnecting(*this);
    slotRequestImageUpdatesFromSenderContinuously(false);
    unlinkFromSender(reason != DisconnectBySender);
    initLens();
    m_displayModel->clear();
    emit signalDisconnected(*this);
    m_disconnectedSignal.fire(reason);
}

void ReceiverSession::emitSignalFromEvent(QEvent* event)
{
    const int type = event->type();
    if (type == DisconnectEvent::getEventID()) {
        emit signalDisconnected(*this);
        m_disconnectedSignal.fire(DisconnectBySender);
    } else if (type == AuthenticationCancelledEvent::getEventID()) {
        emit signalAuthenticationCancelled(*this);
        m_notAuthorizedSignal.fire();
    } else if (type == ConnectFailureNotAuthenticatedEvent::getEventID()) {
        emit signalNotAuthenticatedException(*this);
        m_notAuthenticatedSignal.fire();
    } else if (type == ConnectFailureNotAuthorizedEvent::getEventID()) {
        emit signalNotAuthorizedException(*this);
        m_notAuthorizedSignal.fire();
    } else if (type == ConnectFailureDnsLookupEvent::getEventID()) {
        emit signalDnsLookupFailed(*this);
        m_dnsLookupFailedSignal.fire();
    } else if (type == ConnectFailureConnectTimeoutEvent::getEventID()) {
        emit signalConnectTimeout(*this);
        m_connectTimeoutSignal.fire();
    } else if (type == ConnectFailureUnknownEvent::getEventID()) {
        emit signalUnableToConnect(*this);
        m_unableToConnectSignal.fire();
    }
}

// ---- accessors and statistics ----

int ReceiverSession::width() const
{
    return m_displayModel->getDisplayWidth();
}

int ReceiverSession::height() const
{
    return m_displayModel->getDisplayHeight();
}

QString ReceiverSession::GetHostName() const
{
    return m_hostname;
}

void ReceiverSession::clear() const
{
    m_displayModel->clear();
}

void ReceiverSession::usbEnable(bool)
{
}

ZyrCore::ReceiverSessionIcePtr ReceiverSession::getDeviceFactory()
{
    return deviceFactory();
}

std::uint64_t ReceiverSession::getBandwidthReceived() const
{
    std::uint64_t total = m_stats.getBandwidthReceived();
    const ZyrCore::ReceiverSessionIcePtr factory = deviceFactory();
    if (factory)
        total += static_cast<std::uint64_t>(factory->getBytesReceived());
    return total;
}

std::uint64_t ReceiverSession::getBandwidthSent() const
{
    std::uint64_t total = m_stats.getBandwidthSent();
    const ZyrCore::ReceiverSessionIcePtr factory = deviceFactory();
    if (factory)
        total += static_cast<std::uint64_t>(factory->getBytesSent());
    return total;
}

void ReceiverSession::setNumFrameBufferBytesUpdated(long long n)
{
    m_stats.setNumFrameBufferBytesUpdated(static_cast<int>(std::min<long long>(n, 0x7fffffff)));
}

void ReceiverSession::notifyReceiverImplDeleted()
{
    if (m_proxies)
        m_proxies->notifyReceiverImplDeleted();
}

// ---- virtual channels (plug-in channels cannot be opened) ----

VirtualChannelSession* ReceiverSession::createVirtualChannelSession(const std::string&)
{
    return nullptr;
}

void ReceiverSession::addVirtualChannelSession(VirtualChannelSession*)
{
}

VirtualChannelSession* ReceiverSession::getVirtualChannelSession(const std::string&) const
{
    throw ZyrUtilities::Exception("ReceiverSession::getVirtualChannelSession: Virtual channel not found.");
}

std::vector<VirtualChannelSession*> ReceiverSession::getVirtualChannels() const
{
    return m_virtualChannels;
}

// ---- display settings (built with the display-resolution work) ----

void ReceiverSession::setDisplayResolution(int, int, int, int) {}
void ReceiverSession::getDisplayResolution(int*, int*) {}

// ---- forwarding slots ----

void ReceiverSession::slotSendCtrlAltDel()
{
    if (isConnected())
        emit signalSendCtrlAltDel();
    m_displayView->activateWindow();
}

void ReceiverSession::slotResolutionModified(int, int)
{
    QMutexLocker lock(&m_imageRequestMutex);
    m_requestFullUpdate = true;
}

// ---- authentication relays ----

void ReceiverSession::slotGetUsernamePassword(std::string hostname, bool& result, std::string& username,
                                              std::string& password)
{
    getUsernamePassword(hostname, result, username, password);
}

void ReceiverSession::slotGetNewPassword(std::string hostname, bool& result, std::string& username,
                                         std::string& oldPassword, std::string& newPassword)
{
    getNewPassword(hostname, result, username, oldPassword, newPassword);
}

void ReceiverSession::getUsernamePassword(std::string hostname, bool& result, std::string& username,
                                          std::string& password)
{
    emit signalGetUsernamePassword(*this, hostname, result, username, password);
}

void ReceiverSession::getNewPassword(std::string hostname, bool& result, std::string& username,
                                     std::string& oldPassword, std::string& newPassword)
{
    emit signalGetNewPassword(*this, hostname, result, username, oldPassword, newPassword);
}

void ReceiverSession::getPamResponse(const PamMessage& message, std::string& response)
{
    emit signalGetPamResponse(*this, message, response);
}

void ReceiverSession::slotStatusAuthenticating()
{
    if (m_isReconnecting)
        return;
    emit signalAuthenticating(*this);
    m_authenticatingSignal.fire();
}

void ReceiverSession::slotStatusAuthorizing()
{
    if (m_isReconnecting)
        return;
    emit signalAuthorizing(*this);
    m_authorizingSignal.fire();
}

void ReceiverSession::slotStatusAuthenticated()
{
    if (!m_isReconnecting)
        m_authenticatedSignal.fire();
}

void ReceiverSession::slotStatusAuthorized()
{
    if (!m_isReconnecting)
        m_authorizedSignal.fire();
}

} // namespace Receiver
