/*
 * Picks the concrete launcher for a protocol code and compares the version that launcher detected
 * with a required minimum.
 */
#include "CxRemoteClient.h"

#include "CxLumoClient.h"
#include "CxRdpClient.h"
#include "StringUtils.h"

namespace ostrel_dovra_clientlib {

CxRemoteClient::~CxRemoteClient() = default;

std::unique_ptr<CxRemoteClient> CxRemoteClient::Create(int protocol, const CxSessionSettings& settings,
                                                       const std::string& user, const std::string& domain)
{
    if (protocol == 0 || protocol == 3)
        return std::make_unique<CxLumoClient>(settings, user, domain);
    return std::make_unique<CxRdpClient>(settings, user, domain);
}

bool CxRemoteClient::IsClientVersionAtLeast(const std::string& minimum) const
{
    // An empty version is turned away first, so options that depend on a version stay off until a
    // query has succeeded.
    return !m_Version.empty() && IsVersionAtLeast(m_Version, minimum);
}

} // namespace ostrel_dovra_clientlib
