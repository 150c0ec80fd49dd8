// The session servant's life and remote operations; its forwarders are in
// IceTralvicSessionEvents.cpp.
#include "IceTralvicSession.h"

#include "ConnectionFailureException.h"
#include "CustomEvent.h"
#include "CustomEventObject.h"
#include "GuiThreadHop.h"
#include "IReceiverSession.h"
#include "IUiDirector.h"
#include "IceTralvicVirtualDisplay.h"
#include "Logger.h"
#include "QtString.h"
#include "ServantRegistration.h"

#include <new>

namespace ZyrTralvic {

namespace {

const int DefaultSenderPort = 42966;

// The host text the director connects to: host alone for the default port,
// else host, ":" and the port in decimal. Nothing is checked.
std::string connectText(const std::string& host, int port)
{
    // "alpha" with port 42966 gives "alpha"; with port 5000 it gives "alpha:5000". Zero or a
    // negative port is appended as it is.
    return port == DefaultSenderPort ? host : host + ":" + std::to_string(port);
}

// The four events carry no data. The operands travel in the work object that is handed over
// together with the event.
class ConnectEvent final : public Utilities::CustomEvent<ConnectEvent>
{
};

class DisconnectEvent final : public Utilities::CustomEvent<DisconnectEvent>
{
};

class DeactivateEvent final : public Utilities::CustomEvent<DeactivateEvent>
{
};

class DeleteSessionEvent final : public Utilities::CustomEvent<DeleteSessionEvent>
{
};

// Connect's work on the GUI thread: the director connects the session; false
// when it refused because the session is still connecting.
class ConnectObject final : public ZyrUtilities::CustomEventObject
{
public:
    // Director and session are held by reference, so both must outlive the work. Connect ensures
    // this by blocking until the GUI thread has run it.
    ConnectObject(Receiver::IUiDirector& director, Receiver::IReceiverSession& session, std::string hostPort)
        : m_uiDirector(director), m_session(session), m_hostPort(std::move(hostPort))
    {
    }
    // Meaningful only after runOnGuiThread has returned; before that it still shows the initial
    // true.
    virtual bool getResult() const { return m_result; }

protected:
    void customEvent_() override
    {
        // The refusal is caught on the GUI thread and kept as a flag, because an exception does
        // not cross to the thread that waits in Connect. Other exceptions are not handled here.
        try {
            m_uiDirector.connectToSender(m_session, m_hostPort);
        } catch (const ZyrUtilities::ConnectionFailureException&) {
            m_result = false;
        }
    }

private:
    Receiver::IUiDirector& m_uiDirector;
    Receiver::IReceiverSession& m_session;
    std::string m_hostPort;
    bool m_result = true;
};

// Disconnect's work on the GUI thread: the session ends with reason 1 (nothing
// happens unless it is connected).
class DisconnectObject final : public ZyrUtilities::CustomEventObject
{
public:
    explicit DisconnectObject(Receiver::IReceiverSession& session) : m_session(session) {}

protected:
    // The :: selects the receiver's own enumerator, not the interface's enumerator of the same
    // name in ZyrTralvic.
    void customEvent_() override { m_session.disconnect(::DisconnectByClient); }

private:
    Receiver::IReceiverSession& m_session;
};

// The director takes the session out of service (its tables, its window).
class DeactivateObject final : public ZyrUtilities::CustomEventObject
{
public:
    DeactivateObject(Receiver::IUiDirector& director, Receiver::IReceiverSession& session)
        : m_uiDirector(director), m_session(session)
    {
    }

protected:
    void customEvent_() override { m_uiDirector.deactivateSession(m_session); }

private:
    Receiver::IUiDirector& m_uiDirector;
    Receiver::IReceiverSession& m_session;
};

// Deletes a session on the GUI thread, which owns its widgets and threads.
class DeleteSessionObject final : public ZyrUtilities::CustomEventObject
{
public:
    explicit DeleteSessionObject(Receiver::IReceiverSession* session) : m_session(session) {}

protected:
    void customEvent_() override { delete m_session; }

private:
    Receiver::IReceiverSession* m_session;
};

} // namespace

// Wraps a raw session so that its deletion happens on the GUI thread, whichever thread drops the
// last handle. That thread blocks until the deletion has run, so the GUI thread must not be
// waiting for it at that moment.
boost::shared_ptr<Receiver::IReceiverSession> shareSession(Receiver::IReceiverSession* session)
{
    return boost::shared_ptr<Receiver::IReceiverSession>(session, [](Receiver::IReceiverSession* owned) {
        // The deleter runs inside the release of a handle, often during a destructor, where
        // nothing may be thrown; a failure therefore ends in the log.
        try {
            DeleteSessionObject work(owned);
            runOnGuiThread(work, new DeleteSessionEvent);
        } catch (...) {
            ZLOG_ERROR("IceTralvicSession: the session could not be deleted");
        }
    });
}

// The single list of signal and slot pairs. The constructor connects through it and the destructor
// disconnects through it, so a pair added here is covered by both. The signals differ in type,
// hence the generic f. m_session must be set before the call.
template <class F>
void IceTralvicSession::forEachConnection(F f)
{
    Receiver::IReceiverSession& s = *m_session;
    f(s.m_connectingSignal, m_connectingSlot);
    f(s.m_connectedSignal, m_connectedSlot);
    f(s.m_unableToConnectSignal, m_unableToConnectSlot);
    f(s.m_disconnectedSignal, m_disconnectedSlot);
    f(s.m_authenticatingSignal, m_authenticatingSlot);
    f(s.m_authenticatedSignal, m_authenticatedSlot);
    f(s.m_notAuthenticatedSignal, m_notAuthenticatedSlot);
    f(s.m_authorizingSignal, m_authorizingSlot);
    f(s.m_authorizedSignal, m_authorizedSlot);
    f(s.m_notAuthorizedSignal, m_notAuthorizedSlot);
    f(s.m_consoleEnabledSignal, m_consoleEnabledSlot);
    f(s.m_connectionOkSignal, m_connectionOkSlot);
    f(s.m_connectionWarningSignal, m_connectionWarningSlot);
    f(s.m_connectionErrorSignal, m_connectionErrorSlot);
    f(s.m_getUsernamePasswordSignal, m_getUsernamePasswordSlot);
    f(s.m_getPamResponseSignal, m_getPamResponseSlot);
    f(s.m_dnsLookupFailedSignal, m_dnsLookupFailedSlot);
    f(s.m_connectTimeoutSignal, m_connectTimeoutSlot);
}

// Must run on the GUI thread, since createSession is called directly and not through a hop;
// CreateSessionObject sees to that. The slots are built first but receive nothing until they are
// connected in the body.
IceTralvicSession::IceTralvicSession(Ice::ObjectAdapterPtr adapter, Receiver::IUiDirector& director)
    : m_adapter(adapter),
      m_uiDirector(director),
      m_connectingSlot(this, &IceTralvicSession::onConnecting),
      m_connectedSlot(this, &IceTralvicSession::onConnected),
      m_unableToConnectSlot(this, &IceTralvicSession::onUnableToConnect),
      m_disconnectedSlot(this, &IceTralvicSession::onDisconnected),
      m_authenticatingSlot(this, &IceTralvicSession::onAuthenticating),
      m_authenticatedSlot(this, &IceTralvicSession::onAuthenticated),
      m_notAuthenticatedSlot(this, &IceTralvicSession::onNotAuthenticatedException),
      m_authorizingSlot(this, &IceTralvicSession::onAuthorizing),
      m_authorizedSlot(this, &IceTralvicSession::onAuthorized),
      m_notAuthorizedSlot(this, &IceTralvicSession::onNotAuthorizedException),
      m_consoleEnabledSlot(this, &IceTralvicSession::onRaskConsoleEnabledException),
      m_connectionOkSlot(this, &IceTralvicSession::onConnectionOk),
      m_connectionWarningSlot(this, &IceTralvicSession::onConnectionWarning),
      m_connectionErrorSlot(this, &IceTralvicSession::onConnectionError),
      m_getUsernamePasswordSlot(this, &IceTralvicSession::onGetUsernamePassword),
      m_getPamResponseSlot(this, &IceTralvicSession::onGetPamResponse),
      m_dnsLookupFailedSlot(this, &IceTralvicSession::onDnsLookupFailed),
      m_connectTimeoutSlot(this, &IceTralvicSession::onConnectTimeout)
{
    // The session is wrapped as soon as it exists, so an exception while connecting the slots
    // still deletes it.
    m_session = shareSession(m_uiDirector.createSession());
    forEachConnection([](auto& signal, auto& slot) { ZyrUtils::Connect(signal, slot); });
}

// The slots go first, so the disconnect below is no longer forwarded to the event handler by this
// servant. The session itself is released only after the body, with the member m_session, which
// keeps it valid for both hops.
IceTralvicSession::~IceTralvicSession()
{
    // Each step runs whatever became of the one before: the session must leave
    // the director's tables even when its disconnect failed.
    forEachConnection([](auto&, auto& slot) { slot.disconnectAll(); });
    try {
        disconnectSession();
    } catch (...) {
        ZLOG_ERROR("IceTralvicSession::~IceTralvicSession: the session could not be disconnected");
    }
    // Comes after the disconnect, so the director still knows the session while it is being ended.
    try {
        DeactivateObject work(m_uiDirector, *m_session);
        runOnGuiThread(work, new DeactivateEvent);
    } catch (...) {
        ZLOG_ERROR("IceTralvicSession::~IceTralvicSession: the session could not be taken out of service");
    }
}

// The session is not ended here but in the destructor, once the last Ice handle to this servant is
// gone.
void IceTralvicSession::Destroy(const Ice::Current& current)
{
    removeCalledServant(current, "IceTralvicSession");
}

// Blocks until the director has taken or refused the request. A normal return says only that it
// was not refused; connection events reach the servant through its slots.
void IceTralvicSession::Connect(const std::string& host, int port, const Ice::Current&)
{
    bool accepted = true;
    try {
        ConnectObject work(m_uiDirector, *m_session, connectText(host, port));
        runOnGuiThread(work, new ConnectEvent);
        accepted = work.getResult();
    } catch (const std::bad_alloc&) {
        throw IIceOutOfMemoryException();
    }
    // A session that is still connecting makes the director throw, getResult gives false, and the
    // caller receives IIcePendingException.
    if (!accepted)
        throw IIcePendingException();
}

// Shared by Disconnect and the destructor. Failures pass through, because the two treat them
// differently: Disconnect translates a lack of memory for the remote caller, the destructor logs
// and carries on.
void IceTralvicSession::disconnectSession()
{
    DisconnectObject work(*m_session);
    runOnGuiThread(work, new DisconnectEvent);
}

void IceTralvicSession::Disconnect(const Ice::Current&)
{
    try {
        disconnectSession();
    } catch (const std::bad_alloc&) {
        throw IIceOutOfMemoryException();
    }
}

void IceTralvicSession::AddEventHandler(const IIceSessionEventsPrx& handler, const Ice::Current&)
{
    // Tested before anything changes, so a null handler leaves both the session and an earlier
    // handler as they were.
    if (!handler)
        throw IIceInvalidArgumentException();
    m_session->setEventHandlerInstalled();
    std::lock_guard<std::mutex> guard(m_handlerMutex);
    m_eventHandler = handler;
}

void IceTralvicSession::RemoveEventHandler(const Ice::Current&)
{
    // The lock covers the test and the clearing together: of two simultaneous removals one
    // succeeds and the other finds no handler and gets IIceFailedException.
    std::lock_guard<std::mutex> guard(m_handlerMutex);
    if (!m_eventHandler)
        throw IIceFailedException();
    m_session->setEventHandlerRevoked();
    m_eventHandler = 0;
}

void IceTralvicSession::IsEventHandlerInstalled(bool& installed, const Ice::Current&)
{
    installed = eventHandler() ? true : false;
}

void IceTralvicSession::ShowAuthenticationDialogs(const Ice::Current&)
{
    m_session->setShowAuthenticationDialogs();
}

void IceTralvicSession::HideAuthenticationDialogs(const Ice::Current&)
{
    m_session->setHideAuthenticationDialogs();
}

void IceTralvicSession::IsConnected(bool& connected, const Ice::Current&)
{
    // Asked directly on the calling thread, without a hop, so the answer may be outdated by the
    // time the caller reads it.
    connected = m_session->isConnected();
}

void IceTralvicSession::CreateVirtualDisplay(IIceVirtualDisplayPrx& display, const Ice::Current&)
{
    // Passes the shared handle, not the raw session: a copy of it that outlives this servant keeps
    // the session from being deleted.
    const auto make = [this]() -> Ice::ObjectPtr { return new IceTralvicVirtualDisplay(m_session); };
    display = registerServant<IIceVirtualDisplayPrx>(m_adapter, make, "IceTralvicSession::CreateVirtualDisplay");
}

// Returns a copy made under the mutex, so the caller can use the proxy with the lock released. A
// handler removed or replaced meanwhile leaves that copy usable, so it may still be called after
// its removal.
IIceSessionEventsPrx IceTralvicSession::eventHandler() const
{
    std::lock_guard<std::mutex> guard(m_handlerMutex);
    return m_eventHandler;
}

} // namespace ZyrTralvic
