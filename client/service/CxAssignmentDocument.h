#pragma once

// The working documents of the assignment lookup, one per generation: what
// the next request asks (user id, then the role when one is chosen; flags and
// protocol) and the record its answer goes into. The assignment thread fills
// and reads them; the gateway's operations never touch them. They are static
// members of CxCommunication, one set per process, used by one lookup at a
// time (the assignment manager runs one lookup thread at a time).

#include "CxAuthenticationRecord.h"
#include "CxHardwareRecord.h"
#include "CxRedirectResult.h"

#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

struct CxAssignmentDocumentV1
{
    std::vector<std::string> Arguments; // the user id, then the role when one is chosen
    int HasRole = 0;                    // 1 when the role is in Arguments
    CxRedirectResult Result;
};

struct CxAssignmentDocumentV2
{
    int QueryFlags = 0;
    std::vector<std::string> Arguments;
    int Protocol = 0; // a SessionProtocol code
    int HasRole = 0;
    CxRedirectResultV2 Result;
};

struct CxAssignmentDocumentV3
{
    int QueryFlags = 0;
    std::vector<std::string> Arguments;
    int Protocol = 0;
    int HasRole = 0;
    CxRedirectResultV3 Result;
    CxHardwareRecord Hardware;
    CxAuthenticationRecord Authentication;
};

} // namespace ostrel_dovra_clientlib
