#pragma once

// The user's credentials for a generation-3 assignment request without role,
// filled by the assignment manager. A plain value; the caller wipes it when
// done (WipeString).

#include <cstdint>
#include <string>

namespace ostrel_dovra_clientlib {

struct CxAuthenticationRecord
{
    std::string Password; // sent unchanged
    std::string Token;    // sent unchanged
    int32_t Mode = 0;     // 1: Kerberos; any other value: password
};

} // namespace ostrel_dovra_clientlib
