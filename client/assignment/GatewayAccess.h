#pragma once

// Keeps the replacement of the process's allocation-service gateway apart
// from the calls the connection flow makes on it. A pointer from
// CxCommunicationSingleton::GetInstance goes stale when the gateway is made
// again; so the request worker fetches the gateway and makes its one call
// under this lock, and the connection manager replaces the gateway under the
// same lock. Replace therefore waits for a call that is running.
//
// Threads: Call on a request worker, Replace on the GUI thread. A call must
// not start another gateway call or a Replace (the lock is not recursive).

#include "CxCommunication.h"

#include <mutex>
#include <string>

class GatewayAccess final
{
public:
    GatewayAccess() = delete;

    // CxCommunicationSingleton::Create, once no call runs.
    static void Replace(const std::string& url, const std::string& agentVersion, int lcid, bool isClient,
                        const CxSoapTimeouts& timeouts, const std::string& caFile);

    // call(CxCommunication&) on the current gateway; returns what it returns.
    template <typename Call>
    static auto Run(Call&& call) -> decltype(call(std::declval<CxCommunication&>()))
    {
        std::lock_guard<std::mutex> lock(mutex());
        return call(*current());
    }

private:
    static std::mutex& mutex();
    static CxCommunication* current();
};
