/*
 * Runs one session's link to a sender from log-in to teardown and passes its events on to the user
 * interface. linkToSender builds the link in order: security context, servant, proxies. connected
 * or reconnected then sets up the view and codec and starts the worker threads; disconnect stops
 * the threads, tells the listeners and releases the link. The link's parts are guarded by one
 * mutex per part, so that accessors can hand out counted copies, or null when there is no link.
 * Many events go out twice, as a Qt signal and through a plain signal object.
 */
#include "ReceiverSession.h"

#include "ConnectEvents.h"
#include "ConnectReconnectThread.h"
#include "ConnectionStatusThread.h"
#include "DisplayModel.h"
#include "IDisplayViewFactory.h"
#include "ISessionDisplayView.h"
#include "Exception.h"
#include "IceFacade.h"
#include "Logger.h"
#include "ProxyContainer.h"
#include "QtCursorFactory.h"
#include "QtString.h"
#include "ReceiverImpl.h"
#include "ReceiverSecurityContext.h"
#include "RequestImageUpdateThread.h"
#include "SessionSyncPulseThread.h"
#include "Sleep.h"

#include <Ice/Ice.h>
#include <ReceiverSessionIce.h>

#include <QMutexLocker>
#include <QWidget>

#include <algorithm>
#include <sstream>

namespace Receiver {

int ReceiverSession::m_sessionCount = 0;

ReceiverSession::ReceiverSession(QObject* parent, const char* name)
    : IReceiverSession(parent, name),
      m_codecChangedSlot(this, &ReceiverSession::onCodecChanged),
      m_syncPulseTime(2147483647, 2000)
{
    IDisplayViewFactory& views = IDisplayViewFactory::current();
    // The model comes first because the view is made around it; the destructor takes them down in
    // the opposite order.
    m_displayModel =
        new DisplayModel(nullptr, nullptr, std::make_unique<Cursors::QtCursorFactory>());
    m_displayView = views.createDisplayView(*this, name, m_displayModel);
    m_displayViewObject = m_displayView->viewObject();
    m_viewPosition = std::make_unique<ViewPosition>(*m_displayView->viewWidget());
    initLens();
    connectModelAndView();
    // Ids count up from 0, and the destructor gives none back, so a later session does not reuse
    // the id of a deleted one.
    m_id = m_sessionCount++;
}

ReceiverSession::~ReceiverSession()
{
    // Needed besides disconnect, which returns at once on a session that is not connected,
    // although a connect thread may still be working on it.
    destroyConnectReconnectThread();
    disconnect(DisconnectByReceiver);
    // A view adopted by a window goes with the window; one nobody adopted goes here.
    ISessionDisplayView* view = displayView();
    if (view && !view->viewWidget()->parentWidget())
        delete view;
    delete m_displayModel;
}

ISessionDisplayView* ReceiverSession::displayView() const
{
    // A window that adopted the view also deletes it, so m_displayViewObject decides whether the
    // pointer may still be used. Callers must expect null.
    return m_displayViewObject ? m_displayView : nullptr;
}

QWidget* ReceiverSession::getDisplayViewWidget() const
{
    ISessionDisplayView* view = displayView();
    return view ? view->viewWidget() : nullptr;
}

int ReceiverSession::x() const
{
    return m_viewPosition->x();
}

int ReceiverSession::y() const
{
    return m_viewPosition->y();
}

void ReceiverSession::connectModelAndView()
{
    QObject* view = m_displayView->viewObject();
    DisplayModel* model = m_displayModel;
    // Direct connections run the slots on the thread that emits, before the emit returns. A slot
    // in this table therefore must not assume that it runs on the GUI thread.
    const Qt::ConnectionType direct = Qt::DirectConnection;
    // By name: the view object is whatever the installed factory made.
    const struct {
        QObject* sender;
        const char* signal;
        QObject* receiver;
        const char* slot;
    } wiring[] = {
        {view, SIGNAL(signalQuasiMode(bool)), this, SLOT(slotQuasiMode(bool))},
        {view, SIGNAL(signalQuasiKey(int)), this, SLOT(slotQuasiKey(int))},
        {model, SIGNAL(bufferEnd()), this, SLOT(slotContinuousUpdate())},
        {model, SIGNAL(bufferEnd()), view, SLOT(slotEnd())},
        {model, SIGNAL(bufferChanged()), view, SLOT(paint())},
        {model, SIGNAL(bufferCopy(int, int, int, int)), view, SLOT(slotCopy(int, int, int, int))},
        {model, SIGNAL(bufferModify(int, int, int, int)), view, SLOT(slotModify(int, int, int, int))},
        {model, SIGNAL(signalResolutionModified(int, int)), view, SLOT(slotResolutionModified(int, int))},
        {model, SIGNAL(signalResolutionModified(int, int)), this, SLOT(slotResolutionModified(int, int))},
        {model, SIGNAL(signalCursorShapeChanged()), view, SLOT(slotSetCursorShape())},
        {model, SIGNAL(signalCursorPositionChanged()), view, SLOT(slotSetCursorPosition())},
        {model, SIGNAL(signalFloorOwnerChanged()), view, SLOT(slotFloorOwnerChanged())},
        {this, SIGNAL(signalSendCtrlAltDel()), view, SLOT(slotSendCtrlAltDel())},
    };
    // Slots of one signal run in the order they were connected, so the order of the table counts:
    // on bufferEnd the session's slotContinuousUpdate runs before the view's slotEnd, and on
    // signalResolutionModified the view comes before the session. The signatures are matched at
    // run time; a mistyped one compiles and only fails here.
    for (const auto& link : wiring)
        QObject::connect(link.sender, link.signal, link.receiver, link.slot, direct);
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

// Makes the whole link on the calling thread and returns the sender's display properties, never
// null. The facade calls in it use a process-wide property, so only one session at a time may be
// in here. On a throw, the parts made so far stay in the members, where releaseLink finds them.
Sender::IDisplayPropertiesPtr ReceiverSession::linkToSender(const QString& authenticatorId,
                                                           const std::string& reconnectInfo)
{
    {
        QMutexLocker lock(&m_imageRequestMutex);
        // A new link starts with no request outstanding, a limit of one, and the flag for a full
        // update set, since earlier partial images do not carry over.
        m_requestFullUpdate = true;
        m_numImageRequests = 0;
        m_maxImageRequests = 1;
    }
    IceFacade* facade = IceFacade::Instance();
    SecurityNS::ReceiverSecurityContext* context =
        facade->createSecurityContext(m_hostname, m_port, authenticatorId, reconnectInfo);
    {
        std::lock_guard<std::mutex> guard(m_securityContextMutex);
        m_securityContext = context;
    }
    m_senderId = facade->getIdOfSender(m_hostname, m_port);
    ReceiverImpl* servant = new ReceiverImpl(*this, *m_displayModel);
    {
        std::lock_guard<std::mutex> guard(m_receiverImplMutex);
        m_receiverImpl = servant;
    }
    // The container is stored before init runs: if the servant ends during init,
    // notifyReceiverImplDeleted must find the container here, or the wait for the servant's end
    // inside init would never finish.
    ProxyContainer* proxies = new ProxyContainer();
    {
        std::lock_guard<std::mutex> guard(m_proxiesMutex);
        m_proxies = proxies;
    }
    // Must come before init, because the log-in inside init is what makes the context ask for user
    // name and password and report its status.
    _ConnectStatusSignals();
    // Only Ice holds the servant here: a failed registration ends it, and a
    // failed log-in waits for its end.
    proxies->init(m_securityContext, m_hostname.toStdString(), m_port, m_displayModel, servant);
    {
        std::lock_guard<std::mutex> guard(m_receiverImplMutex);
        // From here receiverImpl() hands out the servant. This reference also keeps it alive off
        // the adapter, so deleteProxies has to drop it before it deletes the container.
        m_receiverImplHold = servant;
    }
    if (!proxies->m_displayPrx)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    const Sender::IDisplayPropertiesPtr properties = proxies->m_displayPrx->getDisplayProperties();
    getLensFromSender();
    if (!properties)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    return properties;
}

void ReceiverSession::_ConnectStatusSignals()
{
    using SecurityNS::ReceiverSecurityContext;
    ReceiverSecurityContext* context = m_securityContext;
    // The credential signals carry references that the slots fill in. A direct connection has the
    // answers in place when the emit returns; a queued one would return before anybody had
    // answered.
    const Qt::ConnectionType direct = Qt::DirectConnection;
    QObject::connect(context, &ReceiverSecurityContext::signalGetUsernamePassword, this,
                     &ReceiverSession::slotGetUsernamePassword, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalGetNewPassword, this,
                     &ReceiverSession::slotGetNewPassword, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalPasswordChangeRequired, this,
                     &ReceiverSession::slotPasswordChangeRequired, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalPasswordChangeFailure, this,
                     &ReceiverSession::slotPasswordChangeFailure, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalOldPasswordInvalid, this,
                     &ReceiverSession::slotOldPasswordInvalid, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalNewPasswordTooShort, this,
                     &ReceiverSession::slotNewPasswordTooShort, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalStatusAuthorizing, this,
                     &ReceiverSession::slotStatusAuthorizing, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalStatusAuthenticating, this,
                     &ReceiverSession::slotStatusAuthenticating, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalStatusAuthorized, this,
                     &ReceiverSession::slotStatusAuthorized, direct);
    QObject::connect(context, &ReceiverSecurityContext::signalStatusAuthenticated, this,
                     &ReceiverSession::slotStatusAuthenticated, direct);
    // The servant was made by this thread and is not yet on the adapter.
    ZyrUtils::Connect(m_receiverImpl->m_codecChangedSignal, m_codecChangedSlot);
}

// Runs one step and lets no exception out, so the caller can go on to the next step. It also wraps
// calls to listeners, whose exceptions are logged in the same way.
void ReceiverSession::teardownStep(const char* operation, const std::function<void()>& step)
{
    try {
        step();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("ReceiverSession::" << operation << " " << e << " deleting sessions!");
    } catch (...) {
        ZLOG_ERROR("ReceiverSession::" << operation << " Unexpected exception deleting session!");
    }
}

void ReceiverSession::releaseLink(bool senderReachable, const char* operation)
{
    // Each step also after a failure of the one before: what is not released
    // here would outlive the link (a servant or device factory holding the
    // session, a context open at the sender).
    teardownStep(operation, [this] { destroyAllSessions(); });
    teardownStep(operation, [this] { destroyDeviceFactory(); });
    teardownStep(operation, [this, senderReachable] { deleteSecurityContext(senderReachable); });
    // The proxies go last because deleting them force-closes the connection to the sender, which
    // the earlier steps may still need for their farewell calls.
    teardownStep(operation, [this] { deleteProxies(); });
}

void ReceiverSession::destroyDeviceFactory()
{
    ZyrCore::ReceiverSessionIcePtr factory;
    {
        std::lock_guard<std::mutex> guard(m_deviceFactoryMutex);
        // The swap empties the member under the lock, and destroy runs outside it, so
        // deviceFactory() is not held up by the destruction. A second call finds null and does
        // nothing.
        std::swap(factory, m_deviceFactory);
    }
    if (factory)
        factory->destroy();
}

void ReceiverSession::deleteSecurityContext(bool senderReachable)
{
    // Out of the member first: the stop of a connect thread reads it.
    SecurityNS::ReceiverSecurityContext* context = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_securityContextMutex);
        std::swap(context, m_securityContext);
    }
    if (!context)
        return;
    // Tells the context, before its destructor runs, that the sender is gone. After
    // disconnect(DisconnectBySender), for example, senderReachable is false and this call is made;
    // for the other reasons it is skipped.
    if (!senderReachable)
        context->clearSenderReachable();
    delete context;
}

void ReceiverSession::deleteProxies()
{
    // The session lets go of the servant first, so that Ice's release is its
    // end, which the container's delete waits for. The last reference goes
    // outside the lock: the servant's end takes its signal's mutex, under which
    // its codec change reads the servant.
    IceUtil::Handle<ReceiverImpl> servant;
    {
        std::lock_guard<std::mutex> guard(m_receiverImplMutex);
        servant.swap(m_receiverImplHold);
    }
    servant = nullptr;
    // The lock stays held through the delete, so senderProxy() and its siblings wait for the end
    // of the teardown and then return a null proxy instead of reading a deleted container.
    std::lock_guard<std::mutex> guard(m_proxiesMutex);
    if (m_proxies) {
        delete m_proxies;  // closes the sender connection, waits for the servant's end
        m_proxies = nullptr;
    }
}

ZyrCore::ReceiverSessionIcePtr ReceiverSession::deviceFactory() const
{
    std::lock_guard<std::mutex> guard(m_deviceFactoryMutex);
    // The copy is a counted handle: it stays valid for the caller even if destroyDeviceFactory
    // empties the member right afterwards. It is null while no factory exists.
    return m_deviceFactory;
}

IceUtil::Handle<ReceiverImpl> ReceiverSession::receiverImpl() const
{
    std::lock_guard<std::mutex> guard(m_receiverImplMutex);
    // Null until linkToSender has got through the log-in, and again once deleteProxies has begun.
    // Keep the handle only briefly: the container's delete waits until the last one is gone.
    return m_receiverImplHold;
}

Sender::ISenderIntfPrx ReceiverSession::senderProxy()
{
    std::lock_guard<std::mutex> guard(m_proxiesMutex);
    // The returned proxy is independent of the container's life, but calls on it fail once the
    // link is closed. Test it for null before use.
    return m_proxies ? m_proxies->m_senderPrx : Sender::ISenderIntfPrx();
}

Sender::ISenderDisplayIntfPrx ReceiverSession::displayProxy()
{
    std::lock_guard<std::mutex> guard(m_proxiesMutex);
    return m_proxies ? m_proxies->m_displayPrx : Sender::ISenderDisplayIntfPrx();
}

ZyrCodec::ICodecIntfPrx ReceiverSession::codecProxy(bool oneway)
{
    std::lock_guard<std::mutex> guard(m_proxiesMutex);
    if (!m_proxies)
        return ZyrCodec::ICodecIntfPrx();
    return oneway ? m_proxies->m_codecOnewayPrx : m_proxies->m_codecPrx;
}

void ReceiverSession::connected(Sender::IDisplayPropertiesPtr properties)
{
    // Set first, because disconnect does nothing while this is false. From here on a disconnect
    // tears down whatever the steps below have already started.
    m_isConnected = true;
    setupDisplayView(properties);
    initCodec();
    m_syncPulseTime.reset();
    setSenderTimeout();
    // The threads start only after the view and codec are set up, and the listeners hear of the
    // connection when the threads are already made.
    createSyncPulseThread();
    createConnectionStatusThread();
    createRequestImageUpdateThread();
    emit signalConnected(*this);
    m_connectedSignal.fire();
    if (ISessionDisplayView* view = displayView())
        view->setVisible(true);
}

// The same sequence as connected, apart from the two signals at the end; a change to the order of
// the steps there belongs here too.
void ReceiverSession::reconnected(Sender::IDisplayPropertiesPtr properties)
{
    m_isConnected = true;
    setupDisplayView(properties);
    initCodec();
    m_syncPulseTime.reset();
    setSenderTimeout();
    createSyncPulseThread();
    createConnectionStatusThread();
    createRequestImageUpdateThread();
    emit signalReconnected(*this);
    m_reconnectedSignal.fire();
    if (ISessionDisplayView* view = displayView())
        view->setVisible(true);
}

void ReceiverSession::setupDisplayView(const Sender::IDisplayPropertiesPtr& properties)
{
    ISessionDisplayView* view = displayView();
    if (!view || !properties)
        return;
    int width = properties->width;
    int height = properties->height;
    // The size is written back afterwards, so a change that setup makes to width or height reaches
    // later readers of the properties. Without a view or properties the call returns and
    // connecting goes on.
    view->setup(width, height);
    properties->width = width;
    properties->height = height;
}

void ReceiverSession::disconnect(EmbeddedDisconnectReason reason)
{
    // Two threads that disconnect at the same time are put in sequence: the second waits, then
    // finds the session not connected and returns without telling the listeners again.
    QMutexLocker lock(&m_connectionMutex);
    if (!isConnected())
        return;
    // Not connected from here on: a listener that disconnects again finds
    // nothing to do, and a listener that throws leaves no half torn-down link.
    m_isConnected = false;
    teardownStep("disconnect()", [this] { emit signalDisconnecting(*this); });
    // The requests and the threads stop before anything is cleared or released, because the
    // threads read the proxies without a lock and would otherwise use them during their deletion.
    slotRequestImageUpdatesFromSenderContinuously(false);
    destroyRequestImageUpdateThread();
    destroyConnectReconnectThread();
    destroyConnectionStatusThread();
    destroySyncPulseThread();
    teardownStep("disconnect()", [this, reason] {
        // These calls form one step: if a signalDisconnected listener throws, the fire below it is
        // skipped, but the link is still released afterwards.
        initLens();
        clear();
        emit signalDisconnected(*this);
        m_disconnectedSignal.fire(reason);
    });
    // The link goes also when a listener failed.
    releaseLink(reason != DisconnectBySender, "disconnect()");
}

// Translates an event from the connect or status threads into the matching pair of signals, Qt
// signal first. An event of another type is ignored.
void ReceiverSession::emitSignalFromEvent(QEvent* event)
{
    const int type = event->type();
    if (type == DisconnectEvent::getEventID()) {
        // Only tells the listeners; nothing is torn down here. The reason is fixed, since this
        // event carries none that is read.
        emit signalDisconnected(*this);
        m_disconnectedSignal.fire(DisconnectBySender);
    } else if (type == AuthenticationCancelledEvent::getEventID()) {
        emit signalAuthenticationCancelled(*this);
        // A cancelled log-in and a refused authorization fire the same plain signal; only the Qt
        // signals tell the two apart.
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

ZyrCore::ReceiverSessionIcePtr ReceiverSession::getDeviceFactory()
{
    return deviceFactory();
}

std::uint64_t ReceiverSession::getBandwidthReceived() const
{
    std::uint64_t total = m_stats.getBandwidthReceived();
    const ZyrCore::ReceiverSessionIcePtr factory = deviceFactory();
    // The device channels count their own bytes. With 1000 bytes in m_stats and 200 in the factory
    // the result is 1200; without a factory it is 1000.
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

void ReceiverSession::notifyReceiverImplDeleted()
{
    {
        std::lock_guard<std::mutex> guard(m_receiverImplMutex);
        // Cleared before the container is told, because that report wakes the thread waiting in
        // removeReceiverImplSync, which may then go on to delete the container.
        m_receiverImpl = nullptr;
    }
    if (ProxyContainer* proxies = getProxies())
        proxies->notifyReceiverImplDeleted();
}

// ---- forwarding slots ----

void ReceiverSession::slotSendCtrlAltDel()
{
    if (isConnected())
        emit signalSendCtrlAltDel();
    // The view is brought to the front even when the session is not connected and no key
    // combination was sent.
    if (ISessionDisplayView* view = displayView())
        view->activateWindow();
}

void ReceiverSession::slotResolutionModified(int, int)
{
    QMutexLocker lock(&m_imageRequestMutex);
    // An image of the old size cannot be patched to the new one, so the flag marks the next update
    // as full. The sizes themselves are not needed.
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
    // The listener must answer before the emit returns, so it needs a direct or blocking
    // connection. With no listener, result and the strings keep the values the caller gave them.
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
    // A reconnect logs in again without the user's doing, so the progress reports are held back
    // while it runs; the credential requests above are not.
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
    // Unlike the two progress reports above, the completed states go out through the plain signals
    // only.
    if (!m_isReconnecting)
        m_authenticatedSignal.fire();
}

void ReceiverSession::slotStatusAuthorized()
{
    if (!m_isReconnecting)
        m_authorizedSignal.fire();
}

} // namespace Receiver
