#include "SessionIce.h"

#include "Logger.h"
#include "QtString.h"

#include <Ice/Endpoint.h>
#include <Ice/Initialize.h>
#include <Ice/LocalException.h>
#include <Ice/Properties.h>
#include <Ice/Router.h>
#include <IceUtil/Thread.h>
#include <IceUtil/UUID.h>

#include <atomic>

namespace ZyrCore {

std::atomic<bool> SessionIce::m_isDefaultRouterEnabled{false};

namespace {

const char* const kDisconnected = "disconnected";

// A switch that is not sent to the peer, made on this thread through a
// session's enable() or disable() (switchQuietly): the session, and whether it
// is the peer's call.
struct QuietSwitch
{
    const SessionIce* session;
    bool fromPeer;
};
thread_local QuietSwitch t_quietSwitch{nullptr, false};

typedef IceUtil::RecMutex::Lock Lock;


bool offersSecureEndpoint(const Ice::ObjectPrx& proxy)
{
    const Ice::EndpointSeq endpoints = proxy->ice_getEndpoints();
    for (const Ice::EndpointPtr& endpoint : endpoints)
        if (endpoint->getInfo()->secure())
            return true;
    return false;
}

// Outside router mode a proxy that offers an ssl endpoint is made secure, so it
// never falls back to a clear-text endpoint next to it.
Ice::ObjectPrx withSecurity(const Ice::ObjectPrx& proxy)
{
    return proxy->ice_secure(!SessionIce::m_isDefaultRouterEnabled && offersSecureEndpoint(proxy));
}

} // namespace

// The question that follows each switch a session sends: isEnabled, two-way. Its
// answer comes after the peer has handled the switch. Holds the session until
// the answer or the failure has been taken; runs on an Ice thread.
class SessionIce::SwitchQuestion final : public IceUtil::Shared
{
public:
    SwitchQuestion(SessionIce* session, unsigned long long number)
        : m_session(session), m_number(number)
    {}

    void answered(bool) { m_session->confirmSwitch(m_number, nullptr); }
    void failed(const Ice::Exception& e) { m_session->confirmSwitch(m_number, &e); }

private:
    const IceUtil::Handle<SessionIce> m_session;
    const unsigned long long m_number;
};

SessionIce::SessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter)
    : m_sessionId(IceUtil::generateUUID()),
      m_sessionName("Unknown"),
      m_peerAddress(kDisconnected),
      m_isEnabled(true),
      m_isConnected(false),
      m_isAlive(false),
      m_isError(false),
      m_errorId(0),
      m_timeout(-1),
      m_ownsAdapter(false),
      m_communicator(communicator),
      m_adapter(adapter)
{
}

SessionIce::~SessionIce()
{
    try {
        SessionIce::disconnect();
        SessionIce::removeServant();
        SessionIce::removeAdapter();
    } catch (...) {
        // Each step logs its own Ice failures; nothing may leave a destructor.
    }
}

void SessionIce::connect(std::string remoteEndpoints, std::string remoteIdentity, Ice::ObjectAdapter* adapter,
                         std::string endpoints, std::string adapterName, std::string identity)
{
    Lock lock(m_mutex);
    try {
        connect(makePeerProxy(remoteEndpoints, remoteIdentity), Ice::ObjectAdapterPtr(adapter), endpoints,
                adapterName, identity);
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("SessionIce::connect(): " << e);
        throw;
    }
}

void SessionIce::connect(SessionIceIntfPrx remoteSession, Ice::ObjectAdapterPtr adapter, std::string endpoints,
                         std::string adapterName, std::string identity)
{
    Lock lock(m_mutex);
    try {
        m_adapter = adapter;
        m_adapterName = adapterName;
        m_endpoints = endpoints;
        m_identityString = identity;
        setRemoteProxies(makeRemoteProxy(remoteSession));

        // Opens this session's own connection to the peer, or fails here.
        const Ice::ConnectionPtr connection = m_remoteOnewayPrx->ice_getConnection();

        createServant(connection, m_adapterName, IceUtil::generateUUID());
        if (m_isDefaultRouterEnabled)
            m_remoteOnewayPrx->connectRemoteSessionAsProxy(m_selfOnewayPrx);
        else
            m_remoteOnewayPrx->connectRemoteSession(m_identity);

        m_peerAddress = connection->toString();
        m_isConnected = true;
        m_isAlive = true;
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("SessionIce::connect(): " << e);
        throw;
    }
}

void SessionIce::connectRemoteSession(const Ice::Identity& identity, const Ice::Current& current)
{
    Lock lock(m_mutex);
    try {
        if (m_isConnected)
            throw SessionConnectException();
        const Ice::ConnectionPtr connection = current.con;
        // Bound to the connection the call came in on: calls to the active side go
        // back over the connection it opened.
        setRemoteProxies(SessionIceIntfPrx::uncheckedCast(connection->createProxy(identity)->ice_oneway()));
        m_peerAddress = connection->toString();
        m_isConnected = true;
        m_isAlive = true;
        m_remoteConnectedSignal.fire();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("SessionIce::connectRemoteSession(): " << e);
        throw;
    }
}

void SessionIce::connectRemoteSessionAsProxy(const SessionIceIntfPrx& remoteSession, const Ice::Current&)
{
    Lock lock(m_mutex);
    try {
        if (m_isConnected)
            throw SessionConnectException();
        // The peer's own one-way proxy, as it sent it.
        setRemoteProxies(remoteSession);
        m_peerAddress = m_remoteOnewayPrx->ice_getConnection()->toString();
        m_isConnected = true;
        m_isAlive = true;
        m_remoteConnectedSignal.fire();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("SessionIce::connectRemoteSessionAsProxy(): " << e);
        throw;
    }
}

std::string SessionIce::getSessionId() const
{
    Lock lock(m_mutex);
    return m_sessionId;
}

std::string SessionIce::getSessionName() const
{
    Lock lock(m_mutex);
    return m_sessionName;
}

std::string SessionIce::getSessionDescription() const
{
    Lock lock(m_mutex);
    return m_sessionDescription;
}

std::string SessionIce::getRemoteSessionId() const
{
    SessionIceIntfPrx peer;
    {
        Lock lock(m_mutex);
        if (!m_isConnected)
            return "Not Connected";
        peer = m_remoteTwowayPrx;
    }
    // Not under the mutex: a request of the peer that waits for it would hold up
    // the reply on the same connection.
    try {
        return peer->getSessionId();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("SessionIce::getRemoteSessionId(): " << e);
        throw;
    }
}

std::string SessionIce::getPeerAddress() const
{
    Lock lock(m_mutex);
    return m_peerAddress;
}

void SessionIce::disconnect()
{
    {
        Lock lock(m_mutex);
        if (!m_isConnected)
            return;
        markDisconnected();
        try {
            m_remoteOnewayPrx->disconnectRemoteSession();
            if (!m_isDefaultRouterEnabled) {
                // Gracefully: the close goes out after the one-way request, which a
                // forced close could drop and leave the peer paired.
                m_remoteOnewayPrx->ice_getConnection()->close(Ice::ConnectionCloseGracefully);
            }
        } catch (const IceUtil::Exception& e) {
            ZLOG_ERROR("SessionIce::disconnect(): " << e << " disconnecting and closing connection!");
        }
    }
    removeServant();
    removeAdapter();
}

void SessionIce::disconnectRemoteSession()
{
    Lock lock(m_mutex);
    markDisconnected();
}

void SessionIce::markDisconnected()
{
    m_isConnected = false;
    m_isAlive = false;
    m_peerAddress = kDisconnected;
    m_switchUnconfirmed = false;
    m_heldPeerSwitch.reset();
}

bool SessionIce::isConnected() const
{
    Lock lock(m_mutex);
    return m_isConnected;
}

bool SessionIce::isAlive()
{
    Lock lock(m_mutex);
    return m_isAlive;
}

bool SessionIce::isError()
{
    return m_isError;
}

int SessionIce::getErrorId()
{
    return m_errorId;
}

Ice::ObjectPrx SessionIce::createServant(const std::string& endpoints, const std::string& adapterName,
                                         const std::string& identity)
{
    try {
        Lock lock(m_mutex);
        m_adapterName = adapterName;
        m_endpoints = endpoints;
        m_identityString = identity;
        return registerServant(nullptr);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("SessionIce::createServant(): " << e);
        removeServant();
        removeAdapter();
        throw;
    }
}

Ice::ObjectPrx SessionIce::createServant(const Ice::ConnectionPtr& connection, const std::string& adapterName,
                                         const std::string& identity)
{
    try {
        Lock lock(m_mutex);
        m_adapterName = adapterName;
        m_identityString = identity;
        if (!connection)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        return registerServant(connection);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("SessionIce::createServant(): " << e);
        removeServant();
        removeAdapter();
        throw;
    }
}

Ice::ObjectPrx SessionIce::registerServant(const Ice::ConnectionPtr& connection)
{
    const bool router = m_isDefaultRouterEnabled;
    m_identity = Ice::stringToIdentity(m_identityString);
    if (router) {
        const Ice::RouterPrx defaultRouter = Ice::RouterPrx::checkedCast(m_communicator->getDefaultRouter());
        m_identity.category = defaultRouter->getServerProxy()->ice_getIdentity().category;
    }
    if (!m_adapter) {
        const Ice::PropertiesPtr properties = m_communicator->getProperties();
        properties->setProperty(m_adapterName + ".ThreadPool.Size", "1");
        if (!connection) {
            // Ice writes "no time-out" as "infinite" in endpoint texts.
            const std::string timeout = m_timeout < 0 ? "infinite" : std::to_string(m_timeout);
            properties->setProperty(m_adapterName + ".Endpoints", m_endpoints + " -t " + timeout);
        }
        m_adapter = m_communicator->createObjectAdapter(m_adapterName);
        m_ownsAdapter = true;
        m_adapter->activate();
    }
    if (connection && !router)
        connection->setAdapter(m_adapter);
    m_adapter->add(m_servant, m_identity);
    const Ice::ObjectPrx self =
        m_adapter->createProxy(m_identity)->ice_oneway()->ice_timeout(m_timeout)->ice_connectionId(m_sessionId);
    m_selfOnewayPrx = SessionIceIntfPrx::uncheckedCast(withSecurity(self));
    m_selfTwowayPrx = m_selfOnewayPrx->ice_twoway();
    m_selfBatchOnewayPrx = m_selfOnewayPrx->ice_batchOneway();
    return m_selfOnewayPrx;
}

void SessionIce::removeServant()
{
    Lock lock(m_mutex);
    if (!m_selfOnewayPrx)
        return;
    m_selfOnewayPrx = nullptr;
    m_isConnected = false;
    m_isAlive = false;
    try {
        m_adapter->remove(m_identity);
        m_servant = nullptr;
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("SessionIce::removeServant(): " << e);
    }
}

void SessionIce::removeAdapter()
{
    // Deactivates an adapter the session gave up and waits for it, on a thread
    // of its own: the session's caller may be one of that adapter's dispatch
    // threads.
    class AdapterDeactivationThread final : public IceUtil::Thread
    {
    public:
        explicit AdapterDeactivationThread(const Ice::ObjectAdapterPtr& adapter)
            : IceUtil::Thread("AdapterDeactivationThread"), m_adapter(adapter)
        {
        }

        void run() override
        {
            try {
                m_adapter->deactivate();
                m_adapter->waitForDeactivate();
            } catch (const IceUtil::Exception& e) {
                ZLOG_DEBUG("AdapterDeactivationThread: " << e);
            }
            m_adapter = nullptr;
        }

    private:
        Ice::ObjectAdapterPtr m_adapter;
    };

    Lock lock(m_mutex);
    try {
        if (m_ownsAdapter && m_adapter) {
            IceUtil::ThreadPtr thread = new AdapterDeactivationThread(m_adapter);
            thread->start().detach();
            m_adapter = nullptr;
            m_ownsAdapter = false;
        }
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("SessionIce::removeAdaper(): " << e);
    }
    m_isConnected = false;
    m_isAlive = false;
}

// Mirroring the enabled flag. The calls of one connection arrive in order and
// are handled one at a time. A peer sends a switch when its flag changes (its
// own switch, or ours sent back by a peer that echoes), and once it has handled
// our switch its flag is that switch's value unless it switches again, which it
// sends. So only a peer call that crossed our latest switch (sent before the
// peer handled it) can leave the two apart. After each switch we send we ask
// the peer isEnabled; the answer comes after the peer has handled the switch
// and after every call the peer sent before. A peer call that comes while no
// question is open was sent after the peer handled all our switches: we take it
// and send nothing back. One that comes while a question is open may have
// crossed our switch: we hold the latest. At the answer:
//  - nothing held, or the latest held equals our flag: the flags agree (the
//    peer's later changes come as calls and are taken);
//  - the latest held differs: it either crossed our switch (the peer now has
//    ours) or followed it (the peer has the held value), and nothing tells
//    which; so the pair settles on disabled: we disable and send it, with its
//    own question. A peer without echo takes it; one that echoes takes it and
//    sends it back, which we hold and find equal; another session of ours holds
//    our switch as we hold its, and both settle on disabled instead of swapping
//    values. A disable is thus never undone by an enable it crossed.
// Nothing on a peer's call or an answer sends a switch but that settling, which
// only disables: the exchange ends once both sides stop switching. Nothing waits
// for a time; the answer is the one event awaited.

void SessionIce::enable()
{
    switchTo(true);
}

void SessionIce::disable()
{
    switchTo(false);
}

void SessionIce::switchTo(bool enabled)
{
    Lock lock(m_mutex);
    const bool quiet = t_quietSwitch.session == this;
    if (quiet && m_switchUnconfirmed) {
        // A switch of ours went out after this one was decided on: the peer's
        // call is held, a settling disable gives way to the newer switch.
        if (t_quietSwitch.fromPeer)
            m_heldPeerSwitch = enabled;
        return;
    }
    if (m_isEnabled == enabled || !m_isConnected || !m_isAlive)
        return;
    m_isEnabled = enabled;
    if (quiet)
        return;
    try {
        sendSwitch(enabled);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR((enabled ? "SessionIce::enable(): " : "SessionIce::disable(): ") << e);
        m_isAlive = false;
        throw;
    }
}

void SessionIce::sendSwitch(bool enabled)
{
    if (enabled)
        m_remoteOnewayPrx->enable();
    else
        m_remoteOnewayPrx->disable();
    const unsigned long long number = ++m_switchNumber;
    // Open before the question goes out: its answer, and a call of the peer
    // that crossed this switch, may reach the session before begin_ returns.
    m_switchUnconfirmed = true;
    try {
        m_remoteTwowayPrx->begin_isEnabled(newCallback_SessionIceIntf_isEnabled(
            IceUtil::Handle<SwitchQuestion>(new SwitchQuestion(this, number)),
            &SwitchQuestion::answered, &SwitchQuestion::failed));
    } catch (...) {
        m_switchUnconfirmed = false; // no question went out
        m_heldPeerSwitch.reset();
        throw;
    }
}

void SessionIce::switchByPeer(bool enabled)
{
    {
        Lock lock(m_mutex);
        if (m_switchUnconfirmed) {
            m_heldPeerSwitch = enabled;
            return;
        }
    }
    switchQuietly(enabled, true);
}

void SessionIce::switchQuietly(bool enabled, bool fromPeer)
{
    struct Restore
    {
        QuietSwitch outer;
        ~Restore() { t_quietSwitch = outer; }
    } restore{t_quietSwitch};
    t_quietSwitch = QuietSwitch{this, fromPeer};
    if (enabled)
        enable();
    else
        disable();
}

void SessionIce::confirmSwitch(unsigned long long number, const IceUtil::Exception* failure)
{
    {
        Lock lock(m_mutex);
        if (!m_switchUnconfirmed || number != m_switchNumber)
            return; // a later switch's question settles it
        m_switchUnconfirmed = false;
        const std::optional<bool> held = m_heldPeerSwitch;
        m_heldPeerSwitch.reset();
        if (!m_isConnected || !m_isAlive)
            return;
        // A question without an answer (the link failed, or the peer did not
        // answer in time) settles as an answer would: the disable that a
        // differing call brings out reaches the peer if the link still works.
        if (failure)
            ZLOG_DEBUG("SessionIce::confirmSwitch(): " << *failure);
        if (!held || *held == m_isEnabled)
            return;
    }
    // Settling on disabled; the derived session's disable() runs without m_mutex
    // held, as for a call of the peer.
    switchQuietly(false, false);
    Lock lock(m_mutex);
    if (m_switchUnconfirmed || m_isEnabled || !m_isConnected || !m_isAlive)
        return; // a newer switch is on its way, or the link is gone
    try {
        sendSwitch(false);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("SessionIce::disable(): " << e);
        m_isAlive = false;
    }
}

bool SessionIce::isEnabled()
{
    Lock lock(m_mutex);
    return m_isEnabled;
}

void SessionIce::setTimeout(int milliseconds)
{
    Lock lock(m_mutex);
    m_timeout = milliseconds;
}

int SessionIce::getTimeout() const
{
    Lock lock(m_mutex);
    return m_timeout;
}

bool SessionIce::isSecure() const
{
    try {
        SessionIceIntfPrx peer;
        {
            Lock lock(m_mutex);
            peer = m_remoteOnewayPrx;
        }
        return peer->ice_getConnection()->type() == "ssl";
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("SessionIce::isSecure " << e);
        return false;
    }
}

long long SessionIce::getBytesSent() const
{
    return static_cast<long long>(m_statistics.getBandwidthSent());
}

long long SessionIce::getBytesReceived() const
{
    return static_cast<long long>(m_statistics.getBandwidthReceived());
}

void SessionIce::updateBytesSent()
{
    m_statistics.setBandwidthSent();
}

void SessionIce::updateBytesReceived()
{
    m_statistics.setBandwidthReceived();
}

void SessionIce::destroy()
{
    disconnect();
    removeServant();
    // A servant that was never registered would otherwise keep the session alive.
    Lock lock(m_mutex);
    m_servant = nullptr;
}

void SessionIce::enableDefaultRouter()
{
    m_isDefaultRouterEnabled = true;
}

void SessionIce::disableDefaultRouter()
{
    m_isDefaultRouterEnabled = false;
}


SessionIceIntfPrx SessionIce::getRemoteOnewayProxy() const
{
    Lock lock(m_mutex);
    return m_remoteOnewayPrx;
}

SessionIceIntfPrx SessionIce::getRemoteTwowayProxy() const
{
    Lock lock(m_mutex);
    return m_remoteTwowayPrx;
}

void SessionIce::setServant(const Ice::ObjectPtr& servant)
{
    Lock lock(m_mutex);
    m_servant = servant;
}

void SessionIce::setRemoteProxies(const SessionIceIntfPrx& oneway)
{
    // A new peer has seen none of this session's switches.
    m_switchUnconfirmed = false;
    m_heldPeerSwitch.reset();
    // A peer that stops answering must not hold a caller for good: with a
    // time-out, a two-way call gives up after it. (A null proxy throws here,
    // before any of the three is replaced.)
    const SessionIceIntfPrx twoway =
        m_timeout > 0 ? oneway->ice_twoway()->ice_invocationTimeout(m_timeout) : oneway->ice_twoway();
    const SessionIceIntfPrx batch = oneway->ice_batchOneway();
    m_remoteOnewayPrx = oneway;
    m_remoteTwowayPrx = twoway;
    m_remoteBatchOnewayPrx = batch;
}

SessionIceIntfPrx SessionIce::makePeerProxy(const std::string& remoteEndpoints, const std::string& remoteIdentity)
{
    m_remoteIdentityString = remoteIdentity;
    m_remoteEndpoints = remoteEndpoints;
    return makeRemoteProxy(m_communicator->stringToProxy(remoteIdentity + ":" + remoteEndpoints));
}

SessionIceIntfPrx SessionIce::makeRemoteProxy(const Ice::ObjectPrx& proxy) const
{
    const Ice::ObjectPrx oneway = proxy->ice_oneway()->ice_timeout(m_timeout)->ice_connectionId(m_sessionId);
    return SessionIceIntfPrx::uncheckedCast(withSecurity(oneway));
}

} // namespace ZyrCore
