#pragma once

// How the connection flow reaches the process's allocation-service gateway
// without any thread waiting for another's call. A request worker shares the
// gateway it calls (CxCommunicationSingleton::Current) for as long as its
// call runs, so the connection manager replaces the gateway at once, even
// while a lookup runs on the old one (which then answers "*!ab0rt*"). The
// worker's calls belong to its canceller, which ends them at once.
//
// Threads: Run on a request worker, Replace on the GUI thread.

#include "CxCommunication.h"
#include "CxCommunicationSingleton.h"
#include "SoapCallGroup.h"

#include <memory>
#include <string>

class GatewayAccess final
{
public:
    GatewayAccess() = delete;

    // CxCommunicationSingleton::Create; never waits for a running call.
    static void Replace(const std::string& url, const std::string& agentVersion, int lcid,
                        bool isClient, const ostrel_dovra_clientlib::CxSoapTimeouts& timeouts,
                        const std::string& caFile);

    // call(CxCommunication&) on the current gateway, its calls ended at once
    // when canceller is aborted; returns what call returns.
    template <typename Call>
    static auto Run(SoapCallGroup& canceller, Call&& call)
        -> decltype(call(std::declval<ostrel_dovra_clientlib::CxCommunication&>()))
    {
        const std::shared_ptr<ostrel_dovra_clientlib::CxCommunication> gateway =
            ostrel_dovra_clientlib::CxCommunicationSingleton::Current();
        SoapCallGroup::Scope scope(canceller);
        return call(*gateway);
    }
};
