/*
 * Forwards a gateway replacement to CxCommunicationSingleton::Create, turning isClient into 1 or 0
 * and passing the timeouts by address.
 */
#include "GatewayAccess.h"

using ostrel_dovra_clientlib::CxCommunicationSingleton;
using ostrel_dovra_clientlib::CxSoapTimeouts;

void GatewayAccess::Replace(const std::string& url, const std::string& agentVersion, int lcid, bool isClient,
                            const CxSoapTimeouts& timeouts, const std::string& caFile)
{
    CxCommunicationSingleton::Create(url, agentVersion, lcid, isClient ? 1 : 0, &timeouts, caFile);
}
