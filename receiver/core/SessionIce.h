#pragma once

#include "CSignal.h"
#include "SessionIntf.h"
#include "VRXStatistics.h"

#include <SessionIceIntf.h>

#include <Ice/Communicator.h>
#include <Ice/Connection.h>
#include <Ice/Current.h>
#include <Ice/Identity.h>
#include <Ice/ObjectAdapter.h>
#include <IceUtil/RecMutex.h>

#include <atomic>
#include <optional>
#include <string>

namespace ZyrCore {

// The one implementation of SessionIntf over Ice, base of every device session
// and device factory. It holds the session's identity and state, its own servant
// (filled in by the derived class's create function before pairing), the adapter
// that serves it, the three proxies of its peer and its byte counters, and pairs
// with a peer session in the other process:
//  - active side: connect() opens a connection of its own to the peer (the
//    session id is its connection id), registers the servant under a fresh UUID
//    and tells the peer, one-way, who it is; in direct mode the servant's adapter
//    is attached to that connection so the peer calls back over it, in router
//    mode the peer gets the servant's proxy instead;
//  - passive side: the servant hands the peer's connectRemoteSession or
//    connectRemoteSessionAsProxy here, the session binds its peer proxies and
//    emits remoteConnectedSignal() once.
// A local enable or disable is mirrored to the peer, and once both sides stop
// switching both flags are equal, whatever order the two sides' switches cross
// in, with a peer that sends a switch back and with one that does not (see
// switchByPeer). disconnect() tells the peer, closes the pair's connection
// (direct mode), unregisters the servant and hands an adapter of its own to a
// short-lived thread for deactivation, never waiting.
//
// Threads: owners call from their threads; the peer's calls arrive on the
// dispatch thread of the serving adapter (one thread for an adapter the session
// creates), and the peer's answers to the question after each switch on an Ice
// thread, in order with the calls of that connection. One recursive mutex
// guards everything and is held across the pairing and mirroring calls; lock
// order: that mutex, then the signal's.
// Ownership: the owner holds a SessionIntfPtr; the servant and the session hold
// each other until removeServant() (through disconnect() or destroy()); a
// question the peer has not answered yet holds the session too.
//
// Peer proxies are secure outside router mode whenever the peer offers a secure
// endpoint, so a channel never falls back to clear text next to an ssl endpoint.
class SessionIce : public virtual SessionIntf
{
public:
    SessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter);
    ~SessionIce() override;
    SessionIce(const SessionIce&) = delete;
    SessionIce& operator=(const SessionIce&) = delete;

    // Active side, the peer given as text: its identity and endpoints form its
    // proxy. adapter may be null (the session then creates one of its own).
    virtual void connect(std::string remoteEndpoints, std::string remoteIdentity, Ice::ObjectAdapter* adapter,
                         std::string endpoints, std::string adapterName, std::string identity);
    // Active side, the peer given as a proxy. The servant is registered under a
    // fresh UUID (identity is kept as text only). The Ice exception of an
    // unreachable peer reaches the caller; nothing stays registered then. A
    // failure after the servant was registered leaves it (and an adapter of
    // the session's own) for destroy() and the destructor to remove.
    virtual void connect(SessionIceIntfPrx remoteSession, Ice::ObjectAdapterPtr adapter, std::string endpoints,
                         std::string adapterName, std::string identity);
    // Passive side, called by the servant on a dispatch thread. A session that is
    // already paired refuses (SessionConnectException): a third party cannot take
    // over its peer proxies.
    virtual void connectRemoteSession(const Ice::Identity& identity, const Ice::Current& current);
    virtual void connectRemoteSessionAsProxy(const SessionIceIntfPrx& remoteSession, const Ice::Current& current);

    std::string getSessionId() const override;
    std::string getSessionName() const override;
    std::string getSessionDescription() const override;
    std::string getRemoteSessionId() const override;
    std::string getPeerAddress() const override;
    void disconnect() override;
    void disconnectRemoteSession() override;
    bool isConnected() const override;
    bool isAlive() override;
    bool isError() override;
    int getErrorId() override;
    Ice::ObjectPrx createServant(const std::string& endpoints, const std::string& adapterName,
                                 const std::string& identity) override;
    // Registers the servant for calls that come back over the peer's connection.
    virtual Ice::ObjectPrx createServant(const Ice::ConnectionPtr& connection, const std::string& adapterName,
                                         const std::string& identity);
    void removeServant() override;
    // Gives up an adapter the session created; one given by the owner stays.
    virtual void removeAdapter();
    void enable() override;
    void disable() override;
    // The peer's enable (true) or disable, on the dispatch thread. While the
    // peer has confirmed every switch this session sent, it is the same local
    // change as enable() or disable(), overrides included, and nothing goes
    // back. While a switch of this session awaits the peer's confirmation, the
    // peer's call may have crossed it on the wire: it is held until the
    // confirmation comes, and if it differs from this session's flag then, the
    // pair settles on disabled (see confirmSwitch).
    void switchByPeer(bool enabled);
    bool isEnabled() override;
    void setTimeout(int milliseconds) override;
    int getTimeout() const override;
    bool isSecure() const override;
    long long getBytesSent() const override;
    long long getBytesReceived() const override;
    void destroy() override;
    // Drain the process-wide Ice byte counters into this session's totals.
    virtual void updateBytesSent();
    virtual void updateBytesReceived();

    // Router mode for every session of the process (set once at start-up when the
    // receiver logs in to an Ice router).
    static void enableDefaultRouter();
    static void disableDefaultRouter();
    // The switch itself: read each time a session creates its servant, pairs or
    // disconnects. Atomic: the router login sets it on the GUI thread while the
    // automation interface's sessions may already pair on other threads.
    static std::atomic<bool> m_isDefaultRouterEnabled;

    // What the session currently holds (copies, under the mutex).
    SessionIceIntfPrx getRemoteOnewayProxy() const;
    SessionIceIntfPrx getRemoteTwowayProxy() const;

protected:
    // Fills the servant slot (the derived class's create function does this).
    void setServant(const Ice::ObjectPtr& servant);

    // Peer proxies made from proxy: one-way with the session's time-out and
    // connection id, secure as described above; two-way and batched copies. With
    // a time-out set (setTimeout before the pairing), the two-way copy has it as
    // its invocation time-out too: a call the peer never answers gives up.
    void setRemoteProxies(const SessionIceIntfPrx& oneway);
    SessionIceIntfPrx makeRemoteProxy(const Ice::ObjectPrx& proxy) const;
    // The text form's peer: keeps both texts (under m_mutex) and makes the peer
    // proxy of "identity:endpoints" as above.
    SessionIceIntfPrx makePeerProxy(const std::string& remoteEndpoints, const std::string& remoteIdentity);

    ZyrUtils::CSignal<> m_remoteConnectedSignal;
    mutable IceUtil::RecMutex m_mutex;

    std::string m_sessionId;
    std::string m_sessionName;
    std::string m_sessionDescription;
    std::string m_peerAddress;
    bool m_isEnabled;
    bool m_isConnected;
    bool m_isAlive;
    bool m_isError;
    int m_errorId;
    int m_timeout;
    bool m_ownsAdapter;
    Ice::CommunicatorPtr m_communicator;
    Ice::ObjectAdapterPtr m_adapter;
    std::string m_adapterName;
    std::string m_endpoints;
    Ice::ObjectPtr m_servant;
    std::string m_identityString;
    Ice::Identity m_identity;
    SessionIceIntfPrx m_selfOnewayPrx;
    SessionIceIntfPrx m_selfTwowayPrx;
    SessionIceIntfPrx m_selfBatchOnewayPrx;
    std::string m_remoteIdentityString;
    std::string m_remoteEndpoints;
    SessionIceIntfPrx m_remoteOnewayPrx;
    SessionIceIntfPrx m_remoteTwowayPrx;
    SessionIceIntfPrx m_remoteBatchOnewayPrx;
    Utilities::VRXStatistics m_statistics;

private:
    class SwitchQuestion;

    // The servant registration shared by both createServant forms; connection is
    // null for the listening form.
    Ice::ObjectPrx registerServant(const Ice::ConnectionPtr& connection);
    void markDisconnected();

    // enable() (true) and disable(): the local switch, the peer's (quietly, see
    // switchByPeer) and the settling one (see confirmSwitch).
    void switchTo(bool enabled);
    // Calls enable() or disable() through their slots, overrides included, so
    // that the change is not sent to the peer; fromPeer: it is the peer's call.
    void switchQuietly(bool enabled, bool fromPeer);
    // Under m_mutex: sends the switch one-way, then asks the peer isEnabled
    // (two-way, answered on an Ice thread): the answer comes after the peer has
    // handled the switch. Throws what Ice throws.
    void sendSwitch(bool enabled);
    // The peer answered the question that followed switch `number`, or the
    // question failed (failure). On an Ice thread.
    void confirmSwitch(unsigned long long number, const IceUtil::Exception* failure);

    // The number of the last switch sent to the peer; whether it still awaits
    // the peer's answer; the peer's latest call that came while one did.
    unsigned long long m_switchNumber = 0;
    bool m_switchUnconfirmed = false;
    std::optional<bool> m_heldPeerSwitch;
};

typedef IceUtil::Handle<SessionIce> SessionIcePtr;

} // namespace ZyrCore
