#pragma once

#include "SessionIntf.h"

#include <SessionIceIntf.h>

namespace ZyrCore {

// The servant through which a peer reaches a local session object: every
// operation of SessionIceIntf is forwarded to the session it serves. A failed
// pairing is logged and answered with SessionConnectException.
// Runs on the dispatch threads of the session's adapter; no state of its own
// beyond the session handle, set at construction. The servant keeps its session
// alive while it is registered; the session releases the servant when it
// unregisters it.
class SessionIceImpl : public virtual SessionIceIntf
{
public:
    explicit SessionIceImpl(const SessionIntfPtr& session);
    ~SessionIceImpl() override;

    std::string getSessionName(const Ice::Current& current) override;
    std::string getSessionId(const Ice::Current& current) override;
    std::string getSessionDescription(const Ice::Current& current) override;
    void enable(const Ice::Current& current) override;
    void disable(const Ice::Current& current) override;
    bool isEnabled(const Ice::Current& current) override;
    void connectRemoteSession(const Ice::Identity& peer, const Ice::Current& current) override;
    void connectRemoteSessionAsProxy(const SessionIceIntfPrx& peer, const Ice::Current& current) override;
    void disconnectRemoteSession(const Ice::Current& current) override;

protected:
    const SessionIntfPtr m_session;
};

} // namespace ZyrCore
