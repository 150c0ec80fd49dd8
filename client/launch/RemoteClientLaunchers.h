#pragma once

// The launchers as the connection management reaches them: the probes of the
// connection manager and one launcher per assignment for a connection thread,
// over CxRemoteClient::Create, CxRdpClient and CxLumoClient.

#include "IRemoteClientLaunchers.h"

class RemoteClientLaunchers final : public IRemoteClientLaunchers
{
public:
    bool IsLumoClientAvailable() override;
    bool IsRdpClientAvailable() override;
    std::unique_ptr<IRemoteClient> Create(int protocol,
                                          const ostrel_dovra_clientlib::CxSessionSettings& settings,
                                          const std::string& user,
                                          const std::string& domain) override;
    // Destroys the receiver's automation communicator for good.
    void AbortSessions() override;
};
