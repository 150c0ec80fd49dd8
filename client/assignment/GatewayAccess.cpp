#include "GatewayAccess.h"

#include "CxCommunicationSingleton.h"

std::mutex& GatewayAccess::mutex()
{
    static std::mutex m;
    return m;
}

CxCommunication* GatewayAccess::current()
{
    return CxCommunicationSingleton::GetInstance();
}

void GatewayAccess::Replace(const std::string& url, const std::string& agentVersion, int lcid, bool isClient,
                            const CxSoapTimeouts& timeouts, const std::string& caFile)
{
    std::lock_guard<std::mutex> lock(mutex());
    CxCommunicationSingleton::Create(url, agentVersion, lcid, isClient ? 1 : 0, &timeouts, caFile);
}
