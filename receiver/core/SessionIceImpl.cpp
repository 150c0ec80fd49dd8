#include "SessionIceImpl.h"

#include "Logger.h"
#include "QtString.h"
#include "SessionIce.h"

namespace ZyrCore {

namespace {

// The pairing operations belong to the Ice session object behind the interface.
SessionIce& iceSession(const SessionIntfPtr& session)
{
    SessionIce* ice = dynamic_cast<SessionIce*>(session.get());
    if (!ice)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    return *ice;
}

// The peer's switch: handed to the Ice session, as every paired one is, which
// takes it without sending it back (or holds it while a switch of its own
// awaits the peer's answer).
void switchByPeer(const SessionIntfPtr& session, bool enabled)
{
    if (SessionIce* ice = dynamic_cast<SessionIce*>(session.get()))
        ice->switchByPeer(enabled);
    else if (enabled)
        session->enable();
    else
        session->disable();
}

} // namespace

SessionIceImpl::SessionIceImpl(const SessionIntfPtr& session) : m_session(session) {}

SessionIceImpl::~SessionIceImpl() = default;

std::string SessionIceImpl::getSessionName(const Ice::Current&)
{
    return m_session->getSessionName();
}

std::string SessionIceImpl::getSessionId(const Ice::Current&)
{
    return m_session->getSessionId();
}

std::string SessionIceImpl::getSessionDescription(const Ice::Current&)
{
    return m_session->getSessionDescription();
}

void SessionIceImpl::enable(const Ice::Current&)
{
    switchByPeer(m_session, true);
}

void SessionIceImpl::disable(const Ice::Current&)
{
    switchByPeer(m_session, false);
}

bool SessionIceImpl::isEnabled(const Ice::Current&)
{
    return m_session->isEnabled();
}

void SessionIceImpl::connectRemoteSession(const Ice::Identity& peer, const Ice::Current& current)
{
    try {
        iceSession(m_session).connectRemoteSession(peer, current);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("SessionIceImpl::connectRemoteSession(): " << e);
        throw SessionConnectException();
    }
}

void SessionIceImpl::connectRemoteSessionAsProxy(const SessionIceIntfPrx& peer, const Ice::Current& current)
{
    try {
        iceSession(m_session).connectRemoteSessionAsProxy(peer, current);
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("SessionIceImpl::connectRemoteSessionAsProxy(proxy): " << e);
        throw SessionConnectException();
    }
}

void SessionIceImpl::disconnectRemoteSession(const Ice::Current&)
{
    m_session->disconnectRemoteSession();
}

} // namespace ZyrCore
