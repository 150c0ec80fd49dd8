/*
 * Answers the calls of a user session from the shared directory state. A login stores the index of
 * the matching account under the identity the call was addressed to; the later calls turn that
 * identity back into the account through account(), which throws when there is no login. The
 * servant keeps no login of its own, so dropping the table entry is enough to log a session out.
 * The operations that touch the script or the table hold the state's mutex from start to end.
 */
#include "EnterpriseSessionServant.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace TestPeer {

namespace {

bool sameWithoutCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // toupper is undefined for negative values, which a plain char above 127 can have,
               // hence the casts.
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool accepts(const DirectoryAccount& account, const std::string& domain, const std::string& user,
             const std::string& password)
{
    // An account with an empty domain and user "ann" accepts "LAB\Ann" as well as a bare "ANN",
    // given the exact password.
    return (account.domain.empty() || sameWithoutCase(account.domain, domain)) &&
           sameWithoutCase(account.user, user) && account.password == password;
}

// "name=value" lines in key order.
std::string settingsText(const ZyrEs::ISettings& settings)
{
    std::string text;
    for (const auto& entry : settings)
        text += (text.empty() ? "" : "\n") + entry.first + "=" + entry.second;
    return text;
}

} // namespace

bool EnterpriseSessionServant::authenticate(const std::string& domain, const std::string& userName,
                                            const std::string& password, const Ice::Current& current)
{
    std::lock_guard<std::mutex> lock(m_state.mutex);
    int found = -1;
    if (!m_state.script.refuseLogins) {
        const auto& accounts = m_state.script.accounts;
        // The first matching account wins, so of two entries with the same login the later one is
        // never reached.
        for (std::size_t i = 0; i < accounts.size() && found < 0; ++i) {
            if (accepts(accounts[i], domain, userName, password))
                found = static_cast<int>(i);
        }
    }
    // Written on failure too: a refused login stores -1 and so ends an earlier successful one on
    // the same session. The entry is created if missing, as for the impostor entry object, which
    // createSession never registered.
    m_state.sessions[current.id] = found;
    m_state.log.add("Session.authenticate",
                    domain + "\\" + userName + " <hidden> " + (found >= 0 ? "accepted" : "refused"));
    return found >= 0;
}

DirectoryAccount& EnterpriseSessionServant::account(const Ice::Current& current, const char* operation)
{
    const auto session = m_state.sessions.find(current.id);
    if (session == m_state.sessions.end() || session->second < 0) {
        m_state.log.add(std::string("Session.") + operation, "not logged in");
        throw std::runtime_error("not logged in");
    }
    // The index counts into the accounts as they stand now. After a script with fewer accounts is
    // set, at() throws instead of reading past the end.
    return m_state.script.accounts.at(static_cast<std::size_t>(session->second));
}

ZyrEs::SystemNames EnterpriseSessionServant::lookupMySystems(const Ice::Current& current)
{
    std::lock_guard<std::mutex> lock(m_state.mutex);
    const DirectoryAccount& user = account(current, "lookupMySystems");
    if (m_state.script.failLookups) {
        m_state.log.add("Session.lookupMySystems", "failed");
        throw std::runtime_error("lookup failed");
    }
    std::string hosts;
    for (const std::string& host : user.systems)
        hosts += (hosts.empty() ? "" : ",") + host;
    m_state.log.add("Session.lookupMySystems", hosts);
    return user.systems;
}

ZyrEs::ISettings EnterpriseSessionServant::getUserSettings(const ZyrEs::ISettings& settings,
                                                           const Ice::Current& current)
{
    std::lock_guard<std::mutex> lock(m_state.mutex);
    const DirectoryAccount& user = account(current, "getUserSettings");
    // The argument is logged but does not filter the answer: the caller gets the stored settings
    // whole.
    m_state.log.add("Session.getUserSettings", settingsText(settings));
    return user.settings;
}

void EnterpriseSessionServant::setUserSettings(const ZyrEs::ISettings& settings, const Ice::Current& current)
{
    std::lock_guard<std::mutex> lock(m_state.mutex);
    DirectoryAccount& user = account(current, "setUserSettings");
    m_state.log.add("Session.setUserSettings", settingsText(settings));
    // Replaces the stored map rather than merging, so names left out of the argument are gone.
    user.settings = settings;
}

void EnterpriseSessionServant::ice_ping(const Ice::Current& current) const
{
    m_state.log.add("Session.ice_ping");
    ZyrEs::EnterpriseServiceSession::ice_ping(current);
}

} // namespace TestPeer
