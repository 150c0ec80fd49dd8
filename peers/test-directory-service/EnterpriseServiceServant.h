#pragma once

#include "DirectoryState.h"

#include <ZyrEs.h>

namespace TestPeer {

// The entry object "enterpriseservice" of the test directory service: makes user
// sessions (each a servant of its own on the same adapter, under a new UUID) and
// ends them. Records "Service.createSession", "Service.destroySession" and each
// type check ("Service.ice_isA") in the state's CallLog. Ice dispatch threads; the
// state outlives the servant.
class EnterpriseServiceServant final : public ZyrEs::EnterpriseService
{
public:
    explicit EnterpriseServiceServant(DirectoryState& state) : m_state(state) {}

    ZyrEs::EnterpriseServiceSessionPrx createSession(const Ice::Current& current) override;
    void destroySession(const ZyrEs::EnterpriseServiceSessionPrx& session, const Ice::Current& current) override;
    bool ice_isA(const std::string& typeId, const Ice::Current& current) const override;

private:
    DirectoryState& m_state;
};

} // namespace TestPeer
