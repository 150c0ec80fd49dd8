#pragma once

#include "DirectoryState.h"

#include <ZyrEs.h>

namespace TestPeer {

// One user's session at the test directory service: the login, the user's sender
// hosts and settings, each recorded in the state's CallLog as "Session.<operation>"
// (the password never). A session that has not logged in answers nothing but the
// login and pings. Ice dispatch threads; the state outlives the servant.
class EnterpriseSessionServant final : public ZyrEs::EnterpriseServiceSession
{
public:
    explicit EnterpriseSessionServant(DirectoryState& state) : m_state(state) {}

    bool authenticate(const std::string& domain, const std::string& userName, const std::string& password,
                      const Ice::Current& current) override;
    ZyrEs::SystemNames lookupMySystems(const Ice::Current& current) override;
    ZyrEs::ISettings getUserSettings(const ZyrEs::ISettings& settings, const Ice::Current& current) override;
    void setUserSettings(const ZyrEs::ISettings& settings, const Ice::Current& current) override;
    void ice_ping(const Ice::Current& current) const override;

private:
    // The logged-in account of the calling session; throws (the caller sees
    // Ice::UnknownException) when there is none. Call with the mutex held.
    DirectoryAccount& account(const Ice::Current& current, const char* operation);

    DirectoryState& m_state;
};

} // namespace TestPeer
