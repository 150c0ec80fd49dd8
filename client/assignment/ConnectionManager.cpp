// The connection attempt: servers, pre-flight checks, the lookup, its
// failures, queued requests and the end of all sessions. The dispatch of
// found assignments to the queue and the threads is in ConnectionDispatch.cpp.

#include "ConnectionManager.h"

#include "AssignmentEvents.h"
#include "AssignmentManager.h"
#include "ClientEvents.h"
#include "ConnectionEvents.h"
#include "ConnectionGlobals.h"
#include "ConnectionThread.h"
#include "CxAssignmentQueue.h"
#include "CxCommunicationSingleton.h"
#include "CxConfiguration.h"
#include "CxSessionIdSingleton.h"
#include "DebugLog.h"
#include "FirewallRules.h"
#include "GatewayAccess.h"
#include "GlobalServices.h"
#include "IConnectionHost.h"
#include "IRemoteClientLaunchers.h"
#include "MessageBoxes.h"
#include "SessionSettingsMerge.h"
#include "StringUtils.h"
#include "SystemPaths.h"

#include <QCoreApplication>

using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxCommunicationSingleton;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxErrorDocument;
using ostrel_dovra_clientlib::CxSessionIdSingleton;
using ostrel_dovra_clientlib::CxSessionSettings;
using ostrel_dovra_clientlib::CxSoapTimeouts;
namespace CxErrorTag = ostrel_dovra_clientlib::CxErrorTag;

namespace ostrel_dovra_morvik {

namespace {

const char* const UnableToContactText =
    "The application is unable to contact the Tarnix server or any of the failover servers.\n\n"
    "Verify that you have typed the correct Tarnix server name or IP address";
const char* const NoSecureConnectionText =
    "The application is unable to make a secure connection (SSL) to the Tarnix server.  "
    "Please contact your administrator.";
const char* const NoHttpsText =
    "The Tarnix server does not offer a secure (https) connection, and passwords are never sent over plain "
    "http.\n\nPlease contact your administrator.";

// The message of a client whose own TLS set-up failed: it names the CA file,
// not the server.
std::string tlsSetupText(const std::string& caFile)
{
    if (caFile.empty())
        return "The application could not prepare its secure connections (SSL).\n\nPlease contact your "
               "administrator.";
    return "The certificate authority file " + caFile
           + " cannot be read, so no secure connection (SSL) can be made.\n\nPlease contact your administrator.";
}

// Everything after the last "://", or the whole text.
std::string withoutScheme(const std::string& address)
{
    const size_t scheme = address.rfind("://");
    return scheme == std::string::npos ? address : address.substr(scheme + 3);
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// There is no null check here: callers rely on the queue's existence, which customEvent tests
// before it passes an event to a handler.
CxAssignmentQueue& queue()
{
    return *CxAssignmentQueue::Instance();
}

} // namespace

// From here on the queue calls the observer methods, which do no more than post events to this
// object; the work itself is done in customEvent. The configuration, the receiver, the main form,
// the host and the launchers are not owned and must outlive the manager.
ConnectionManager::ConnectionManager(QWidget* mainForm, const QString& caption, CxConfiguration* configuration,
                                     QObject* eventReceiver, IConnectionHost& host,
                                     IRemoteClientLaunchers& launchers)
    : m_Configuration(configuration), m_EventReceiver(eventReceiver), m_MainForm(mainForm), m_Caption(caption),
      m_Host(host), m_Launchers(launchers)
{
    CxDebugLog("ConnectionManager::ConnectionManager\n");
    queue().AddObserver(this);
}

ConnectionManager::~ConnectionManager()
{
    CxDebugLog("ConnectionManager::~ConnectionManager\n");
    // At the client's end the queue may be gone first. While it exists, the manager must leave its
    // observer list, or the queue would call a deleted object.
    if (CxAssignmentQueue* q = CxAssignmentQueue::Instance())
        q->RemoveObserver(this);
    // Idle threads end now; busy ones end after their session and then delete
    // themselves on the GUI thread. No thread is terminated. The idle ones are
    // all stopped before the first is waited for: each looks at its stop only
    // once a second.
    std::vector<ConnectionThread*> idle;
    for (ConnectionThread* thread : m_ConnectionThreads) {
        if (!thread->IsActive()) {
            thread->Stop();
            idle.push_back(thread);
            continue;
        }
        // Connected before the stop, so that the end cannot slip past it.
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->Stop();
        // A thread that ended before the connection was made sends no further signal, so its
        // deletion is requested here. Should both paths request it, the second deleteLater changes
        // nothing.
        if (thread->isFinished())
            thread->deleteLater();
    }
    for (ConnectionThread* thread : idle) {
        // Deleting a QThread object whose thread still runs ends the process, hence the wait
        // before each delete.
        thread->wait();
        delete thread;
    }
}

// Each attempt starts with all servers usable again, whatever failed before. True means that the
// local checks passed and the lookup step was entered, not that a server answered; answers arrive
// later as events.
bool ConnectionManager::Start()
{
    CxDebugLog("ConnectionManager::Start( )\n");
    ResetGatewayList();
    return EstablishConnection();
}

void ConnectionManager::PrintConnectionThreads()
{
    CxDebugLog("ConnectionManager::PrintConnectionThreads( )\n");
    for (ConnectionThread* thread : m_ConnectionThreads)
        thread->Print();
}

void ConnectionManager::OnAssignmentAdded(const std::string& /*name*/, int /*sessionId*/)
{
    CxDebugLog("ConnectionManager::OnAssignmentAdded( )\n");
    QCoreApplication::postEvent(this, new AddNotifyEvent());
}

void ConnectionManager::OnAssignmentFailed(const std::string& /*hostname*/, int /*sessionId*/)
{
    CxDebugLog("ConnectionManager::OnAssignmentFailed( )\n");
    QCoreApplication::postEvent(this, new PotentialTerminateNotifyEvent());
}

void ConnectionManager::OnAssignmentStateChanged(const std::string& /*hostname*/, int /*sessionId*/,
                                                 CxAssignmentState state)
{
    CxDebugLog("ConnectionManager::OnAssignmentStateChanged( )\n");
    // The listed states are those of an assignment still under way. Another state only triggers a
    // check, since onAllAssignmentsEnded asks the queue for live assignments before it ends
    // anything.
    switch (state) {
    case CxAssignmentState::Pending:
    case CxAssignmentState::Connected:
    case CxAssignmentState::Connecting:
    case CxAssignmentState::RetryCredentials:
        return;
    default:
        QCoreApplication::postEvent(this, new PotentialTerminateNotifyEvent());
    }
}

void ConnectionManager::OnAssignmentRemoved(const std::string& /*hostname*/, int /*sessionId*/)
{
    CxDebugLog("ConnectionManager::OnAssignmentRemoved( )\n");
    QCoreApplication::postEvent(this, new PotentialTerminateNotifyEvent());
}

void ConnectionManager::customEvent(QEvent* event)
{
    CxDebugLog("ConnectionManager::customEvent( )\n");
    if (!CxAssignmentQueue::Instance())
        return; // the client is ending: its queue is gone
    const int type = static_cast<int>(event->type());
    if (type == CancelEvent::EventType()) {
        CxDebugLog("ConnectionManager::onCancelEvent( )\n");
        // The cancel is passed on as a new event, because Qt deletes the received one after this
        // delivery.
        if (m_AssignmentManager)
            QCoreApplication::postEvent(m_AssignmentManager.get(), new CancelEvent());
    } else if (type == AssignmentFoundEvent::EventType()) {
        onAssignmentFoundHandler(*static_cast<AssignmentFoundEvent*>(event));
    } else if (type == AssignmentDoneEvent::EventType()) {
        onAssignmentDoneHandler(*static_cast<AssignmentDoneEvent*>(event));
    } else if (type == AssignmentCanceledEvent::EventType()) {
        onAssignmentCanceledHandler();
    } else if (type == ConnectEvent::EventType()) {
        onConnectHandler(static_cast<ConnectEvent*>(event)->m_Record);
    } else if (type == DoConnectEvent::EventType()) {
        onDoConnectHandler(static_cast<DoConnectEvent*>(event)->m_Record);
    } else if (type == AddNotifyEvent::EventType()) {
        CxDebugLog("ConnectionManager::onAddNotifyHandler( )\n");
        // The assignment may have been taken between the notice and its delivery, so the queue is
        // asked again before a thread is activated.
        if (queue().HasPendingAssignments())
            AddConnectionThreads();
    } else if (type == PotentialTerminateNotifyEvent::EventType()) {
        onAllAssignmentsEnded();
    }
}

// The event must come from new, since Qt takes ownership when it is posted.
void ConnectionManager::postToReceiver(QEvent* event)
{
    QCoreApplication::postEvent(m_EventReceiver, event);
}

bool ConnectionManager::IsSameServer(const std::string& a, const std::string& b)
{
    CxDebugLog("ConnectionManager::IsSameServer( )\n");
    return withoutScheme(a) == withoutScheme(b);
}

bool ConnectionManager::IsGatewayListed(const std::string& address) const
{
    CxDebugLog("ConnectionManager::IsGatewayListed( )\n");
    for (const std::string& gateway : m_Gateways)
        if (IsSameServer(gateway, address))
            return true;
    return false;
}

void ConnectionManager::ResetGatewayList()
{
    CxDebugLog("ConnectionManager::ResetGatewayList( )\n");
    m_Gateways.clear();
    m_GatewayUsable.clear();
    m_Gateways.push_back(m_Configuration->m_Server);
    m_GatewayUsable.push_back(true);
    for (const std::string& gateway : m_Configuration->Gateways) {
        if (IsGatewayListed(gateway))
            continue;
        m_Gateways.push_back(gateway);
        m_GatewayUsable.push_back(true);
    }
    for (size_t i = 0; i < m_Gateways.size(); ++i)
        CxDebugLog(i == 0 ? "ConnectionManager::ResetGatewayList( ) -- Gateway %d: %s\n"
                          : "ConnectionManager::ResetGatewayList( ) -- Gateway %d: %s [Failover]\n",
                   static_cast<int>(i), m_Gateways[i].c_str());
}

// Takes the first entry still marked usable, so with marks false, true, true the second server is
// next. When none is left, address is not changed.
bool ConnectionManager::GetNextGateway(std::string& address) const
{
    CxDebugLog("ConnectionManager::GetNextGateway( )\n");
    for (size_t i = 0; i < m_Gateways.size(); ++i) {
        if (m_GatewayUsable[i]) {
            address = m_Gateways[i];
            return true;
        }
    }
    return false;
}

// One match is enough, as ResetGatewayList admits no server twice. Failover moves on only through
// this mark: an address that matches no entry changes nothing, and GetNextGateway would return the
// same server again.
void ConnectionManager::MarkGatewayFailed(const std::string& address)
{
    CxDebugLog("ConnectionManager::MarkGatewayFailed( )\n");
    for (size_t i = 0; i < m_Gateways.size(); ++i) {
        if (IsSameServer(m_Gateways[i], address)) {
            m_GatewayUsable[i] = false;
            return;
        }
    }
}

// Reads the local rules before a server is contacted, so that a blocked port is reported as such
// and not as an unreachable server.
bool ConnectionManager::CheckFirewall()
{
    CxDebugLog("ConnectionManager::CheckFirewall( )\n");
    FirewallRules rules(FirewallScriptPath());
    if (!rules.IsOutboundBlocked("https"))
        return true;
    _g_SysLog("ALERT: Connection attempt FAILED [Firewall is blocking outbound https port]");
    _g_HideStatusMessage();
    postToReceiver(new ErrorEvent("The Ostrel Tarnix Server could not be reached because the firewall\n"
                                  "has blocked outbound HTTPS traffic"));
    return false;
}

bool ConnectionManager::IsLumoClientAvailable()
{
    CxDebugLog("ConnectionManager::IsLumoClientAvailable( )\n");
    return m_Launchers.IsLumoClientAvailable();
}

bool ConnectionManager::IsRdpClientAvailable()
{
    CxDebugLog("ConnectionManager::IsRdpClientAvailable( )\n");
    return m_Launchers.IsRdpClientAvailable();
}

bool ConnectionManager::EstablishConnection()
{
    CxDebugLog("ConnectionManager::EstablishConnection( )\n");
    if (!CheckFirewall())
        return false;
    const bool lumo = IsLumoClientAvailable();
    const bool rdp = IsRdpClientAvailable();
    // This is a reference into the configuration, so the client chosen for Automatic is written
    // back and is the user's protocol in the later policy merge. With 0 and both clients present
    // it becomes 3; with only the RDP client it becomes 1.
    int& protocol = m_Configuration->m_SessionSettings.Protocol;
    const char* error = nullptr;
    switch (protocol) {
    case 0:
        if (lumo) {
            protocol = 3;
            CxDebugLog("ConnectionManager::EstablishConnection(): running policy protocol is Automatic, Lumo "
                       "available on client: using Lumo\n");
        } else if (rdp) {
            protocol = 1;
            CxDebugLog("ConnectionManager::EstablishConnection(): running policy protocol is Automatic, Lumo not "
                       "available on client: using RDP\n");
        } else {
            error = "Neither Ostrel Lumo nor rdesktop was found on your system";
        }
        break;
    case 1:
    case 2:
        if (!rdp)
            error = "rdesktop was not found on your system";
        break;
    case 3:
        if (!lumo)
            error = "Ostrel Lumo was not found on your system";
        break;
    default:
        error = "The protocol specified is not supported by this system";
        break;
    }
    // No lookup has started yet, so ExitConnection is called directly to clear the roles and bring
    // the main window back.
    if (error) {
        postToReceiver(new ErrorEvent(error));
        _g_HideStatusMessage();
        ExitConnection();
        return false;
    }
    GetAssignments();
    return true;
}

// Begins a lookup at the next usable server. It is called for a new attempt and again by
// onAssignmentDoneHandler after a server failure, so each step here must bear repetition within
// one attempt.
void ConnectionManager::GetAssignments()
{
    CxDebugLog("ConnectionManager::GetAssignments( )\n");
    std::string address;
    // This is also where failover ends: once each server is marked failed, the user gets one
    // message and the main window returns.
    if (!GetNextGateway(address)) {
        ShowErrorMessageBox(m_MainForm, m_Caption, QString::fromUtf8(UnableToContactText));
        postToReceiver(new UiVisibleEvent(true));
        return;
    }
    if (m_Configuration->AuthenticateBeforeAllocation) {
        CxDebugLog("ConnectionManager::GetAssignments( ): AuthenticateBeforeAllocation enabled\n");
        if (contains(address, "http://") || contains(address, "https://"))
            address = withoutScheme(address);
        address = "https://" + address;
    }
    _g_ShowStatusMessage("Contacting " + address);

    CxDebugLog("ConnectionManager::GetAssignments(): Create CxCommunication\n");
    CxSoapTimeouts timeouts;
    timeouts.send = m_Configuration->SendTimeout;
    timeouts.receive = m_Configuration->ReceiveTimeout;
    timeouts.connect = m_Configuration->ConnectTimeout;
    // The gateway must be replaced before Find, because the request worker sends through it; in
    // the other order a failover lookup could still go to the failed server.
    GatewayAccess::Replace(address, GetVersionString(), 1033, true, timeouts,
                           m_Configuration->CertificateAuthorityFile);

    if (!m_AssignmentManager) {
        CxDebugLog("ConnectionManager::GetAssignments(): Create AssignmentManager\n");
        m_AssignmentManager.reset(new AssignmentManager(this, m_MainForm, m_Caption, m_Configuration));
    }

    std::string user = m_Configuration->DefaultUsername;
    if (!contains(user, "@") && !contains(user, "\\"))
        user = m_Configuration->DefaultDomain + "\\" + user;
    CxDebugLog("Get Assignment(s) for %s\n", user.c_str());
    _g_SysLog("INFO: Connection server [%s]", address.c_str());
    _g_SysLog("INFO: Connection username [%s]", user.c_str());
    g_ConnectionUser = user;
    // Only the first lookup after a Connect fills this; failover and later lookups find it set and
    // leave it alone.
    if (g_FirstConnectionUser.empty())
        g_FirstConnectionUser = user;
    m_AssignmentManager->Find(QString::fromUtf8(user.c_str()));
}

// Only an error document that is not a cancel goes further. The tag in its text decides between
// the next server, the main window and the next pending request.
void ConnectionManager::onAssignmentDoneHandler(const AssignmentDoneEvent& event)
{
    CxDebugLog("ConnectionManager::onAssignmentDoneHandler( )\n");
    _g_HideStatusMessage();
    if (event.m_Kind != CxErrorDocument || event.m_Text == "CANCELLED")
        return;

    const std::string url = CxCommunicationSingleton::GetUrl();
    std::string message = url + ": ";
    if (!event.m_Roles.empty() && !event.m_Roles.front().Name.empty())
        message += event.m_Roles.front().Name + ": ";
    message += event.m_Text.toUtf8().toStdString();

    // The client's own TLS set-up is not the server's fault, and another
    // server would fail alike.
    const bool ownTlsFault = contains(message, CxErrorTag::TlsSetup);
    // Starts as true unless the fault is the client's own, and the last branch sets it to false
    // for a text without a known tag. It therefore stays true only for the connection, SSL and
    // https failures, where another server may do better.
    bool serverProblem = !ownTlsFault;
    if (ownTlsFault)
        message = tlsSetupText(m_Configuration->CertificateAuthorityFile);
    else if (contains(message, "*CONN*") || contains(message, "*UNK*"))
        message = UnableToContactText;
    else if (contains(message, "*SSL*"))
        message = NoSecureConnectionText;
    else if (contains(message, "*NOHTTPS*"))
        message = NoHttpsText;
    else
        serverProblem = false;

    // The failed server must be marked before the new lookup, or GetNextGateway would choose it
    // again. The error itself is not shown, as a later server may still answer.
    if (serverProblem && m_Configuration->Failover == 1) {
        MarkGatewayFailed(url);
        GetAssignments();
        return;
    }
    postToReceiver(new ErrorEvent(message));
    // A server failure ends the attempt and brings the main window back. After another error, such
    // as a refused user, the server is still of use, so the waiting requests go on.
    if (serverProblem)
        postToReceiver(new UiVisibleEvent(true));
    else
        processPendingConnectionRequests();
}

void ConnectionManager::onAssignmentCanceledHandler()
{
    CxDebugLog("ConnectionManager::onAssignmentCanceledHandler( )\n");
    _g_SysLog("INFO: Connection Canceled by User");
    _g_HideStatusMessage();
    // The main window stays hidden while other sessions are still live.
    if (!queue().HasLiveAssignments())
        postToReceiver(new UiVisibleEvent(true));
}

// Starts at most one waiting request, initial connections before reconnects. The handlers of the
// answers call this again, so the requests are worked off one after another; with none left, the
// check for the end of the connection follows.
void ConnectionManager::processPendingConnectionRequests()
{
    CxDebugLog("ConnectionManager::processPendingConnectionRequests( )\n");
    std::string user;
    std::string role;
    if (_g_IsPendingConnect()) {
        CxDebugLog("ConnectionManager::processPendingConnectionRequests( ) -- Process Next Pending Initial "
                   "Connection\n");
        _g_ShowWaitStatus(true);
        _g_GetPendingConnect(user, role);
        // This point is reached after a lookup's answer, so GetAssignments has already made the
        // AssignmentManager. FindNextPending goes through the gateway set there.
        m_AssignmentManager->FindNextPending(QString::fromUtf8(user.c_str()), QString::fromUtf8(role.c_str()));
    } else if (_g_IsPendingReconnect()) {
        CxDebugLog("ConnectionManager::processPendingConnectionRequests( ) -- Process Next Pending Reconnect\n");
        _g_ShowWaitStatus(true);
        _g_GetPendingReconnect(user, role);
        postToReceiver(new ReconnectEvent(user, role));
    } else {
        CxDebugLog("ConnectionManager::processPendingConnectionRequests( ) -- No Pending Connect or Reconnect\n");
        _g_ShowWaitStatus(false);
        onAllAssignmentsEnded();
    }
}

// May be called at any time by a notice, and does nothing while the queue has a live assignment.
// After the last one it empties the queue and resets the session ids before the user can connect
// again.
void ConnectionManager::onAllAssignmentsEnded()
{
    CxDebugLog("ConnectionManager::onAllAssignmentsEnded( )\n");
    if (queue().HasLiveAssignments())
        return;
    _g_HideStatusMessage();
    CxDebugLog("ConnectionManager::TerminateConnection( )\n");
    queue().Clear();
    CxSessionIdSingleton::Reset();
    if (m_Configuration->Autodial > 0) {
        // May delete this manager: nothing of it is touched afterwards.
        m_Host.ResetAfterSession();
        return;
    }
    ExitConnection();
    if (m_Configuration->ResetAfterSession && m_Configuration->Autodial == 0) {
        CxSessionSettings defaults;
        defaults.Reset();
        // The defaults go in first and the default policy is loaded after them; in the other order
        // the defaults would replace session settings the load had made. The host rereads its
        // settings last, when the configuration is complete.
        MergeSessionSettings(&defaults, nullptr, &m_Configuration->m_SessionSettings);
        m_Configuration->Load('m', std::string(), m_Configuration->DefaultPolicy);
        m_Host.ReloadSettings();
    }
}

// Both roles are emptied so that the next attempt does not inherit them: version 3 requests use
// the forced role, and dispatchSingle copies the connection role into its record.
void ConnectionManager::ExitConnection()
{
    CxDebugLog("ConnectionManager::ExitConnection( )\n");
    _g_SetForcedRole(QString());
    _g_SetConnectionRole(QString());
    postToReceiver(new UiVisibleEvent(true));
}

} // namespace ostrel_dovra_morvik
