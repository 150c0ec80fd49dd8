/*
 * Adapts the client library's launchers to the interfaces the connection management uses. Create
 * wraps a launcher chosen by protocol in a session object, which owns it and forwards Connect and
 * Stop to it. The availability probes use short-lived clients instead, and AbortSessions acts on
 * the receiver sessions of the whole process.
 */
#include "RemoteClientLaunchers.h"

#include "CxLumoClient.h"
#include "CxRdpClient.h"
#include "LumoClientApplication.h"

using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxLumoClient;
using ostrel_dovra_clientlib::CxRdpClient;
using ostrel_dovra_clientlib::CxRemoteClient;
using ostrel_dovra_clientlib::CxSessionSettings;

namespace {

// One launcher from CxRemoteClient::Create; the Connect that does not match
// its class fails without starting anything.
class LauncherSession final : public IRemoteClient
{
public:
    explicit LauncherSession(std::unique_ptr<CxRemoteClient> launcher) : m_launcher(std::move(launcher)) {}

    bool ConnectRdp(const CxAssignment& assignment, std::string& errorText) override
    {
        // The cast gives null for a launcher of another class; the call then returns false and
        // leaves errorText untouched.
        auto* rdp = dynamic_cast<CxRdpClient*>(m_launcher.get());
        return rdp && rdp->Connect(assignment, errorText);
    }
    bool ConnectLumo(const CxAssignment& assignment, std::string& errorText, int& errorCode,
                     const std::string& scrambledPassword, bool useDomainInLogon) override
    {
        auto* lumo = dynamic_cast<CxLumoClient*>(m_launcher.get());
        // On a mismatch errorCode and errorText both keep the caller's values, so only the
        // returned false shows the failure.
        return lumo && lumo->Connect(assignment, errorText, errorCode, scrambledPassword, useDomainInLogon);
    }
    void Stop() override { m_launcher->Stop(); }

private:
    std::unique_ptr<CxRemoteClient> m_launcher;
};

} // namespace

bool RemoteClientLaunchers::IsLumoClientAvailable()
{
    return CxLumoClient().IsAvailable();
}

bool RemoteClientLaunchers::IsRdpClientAvailable()
{
    return CxRdpClient().IsAvailable();
}

std::unique_ptr<IRemoteClient> RemoteClientLaunchers::Create(int protocol, const CxSessionSettings& settings,
                                                             const std::string& user, const std::string& domain)
{
    return std::make_unique<LauncherSession>(CxRemoteClient::Create(protocol, settings, user, domain));
}

void RemoteClientLaunchers::AbortSessions()
{
    // Needs no launcher object: the communicator it closes is shared by all receiver sessions, and
    // RDP launchers are not touched.
    LumoClientApplication::AbortAutomationClient();
}
