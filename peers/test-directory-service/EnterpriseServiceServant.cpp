/*
 * Hands out user sessions to clients of the directory service and takes them back. A session
 * exists in two places, as a servant on the adapter and as an entry in the shared session table,
 * both under one new UUID. Creating fills the adapter first and then the table; ending goes the
 * other way round, and the table entry decides whether there is a servant to remove.
 */
#include "EnterpriseServiceServant.h"

#include "EnterpriseSessionServant.h"

#include <Ice/ObjectAdapter.h>
#include <IceUtil/UUID.h>

#include <algorithm>
#include <stdexcept>

namespace TestPeer {

ZyrEs::EnterpriseServiceSessionPrx EnterpriseServiceServant::createSession(const Ice::Current& current)
{
    {
        std::lock_guard<std::mutex> lock(m_state.mutex);
        // A client may ask for several sessions on one connection, and the list holds that
        // connection once, so counting entries counts connections.
        if (current.con && std::find(m_state.clients.begin(), m_state.clients.end(), current.con) ==
                               m_state.clients.end())
            m_state.clients.push_back(current.con);
        if (m_state.script.nullSessions) {
            m_state.log.add("Service.createSession", "null");
            return nullptr;
        }
    }
    Ice::Identity identity;
    identity.name = IceUtil::generateUUID();
    const Ice::ObjectPrx proxy = current.adapter->add(new EnterpriseSessionServant(m_state), identity);
    {
        // The client learns the identity from the returned proxy, so no call can reach the servant
        // before this entry exists.
        std::lock_guard<std::mutex> lock(m_state.mutex);
        m_state.sessions[identity] = -1;
    }
    m_state.log.add("Service.createSession", identity.name);
    return ZyrEs::EnterpriseServiceSessionPrx::uncheckedCast(proxy);
}

void EnterpriseServiceServant::destroySession(const ZyrEs::EnterpriseServiceSessionPrx& session,
                                              const Ice::Current& current)
{
    if (!session) {
        m_state.log.add("Service.destroySession", "null");
        return;
    }
    const Ice::Identity identity = session->ice_getIdentity();
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(m_state.mutex);
        // Thrown before the erase, so a session whose ending fails stays usable.
        if (m_state.script.failSessionEnds) {
            m_state.log.add("Service.destroySession", "failed");
            throw std::runtime_error("ending the session failed");
        }
        // Whoever takes the entry out of the table removes the servant, so a second call or a
        // concurrent forgetSessions never makes this remove throw.
        known = m_state.sessions.erase(identity) > 0;
    }
    if (known)
        current.adapter->remove(identity);
    m_state.log.add("Service.destroySession", identity.name + (known ? "" : " unknown"));
}

bool EnterpriseServiceServant::ice_isA(const std::string& typeId, const Ice::Current& current) const
{
    m_state.log.add("Service.ice_isA", typeId);
    return ZyrEs::EnterpriseService::ice_isA(typeId, current);
}

} // namespace TestPeer
