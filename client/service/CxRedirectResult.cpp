/*
 * Empties reused result records so that texts and lists of one answer do not show up in the next;
 * whoever fills a record must set DocumentType for each answer, as Reset does not.
 */
#include "CxRedirectResult.h"

namespace ostrel_dovra_clientlib {

void CxRedirectResult::Reset()
{
    Settings.Reset();
    RedirectHostname.clear();
    RedirectName.clear();
    RedirectPort = 0;
    Error.clear();
    Fault.clear();
    Roles.clear();
}

void CxRedirectResultV2::Reset()
{
    Settings.Reset();
    RedirectHostname.clear();
    RedirectName.clear();
    Error.clear();
    Fault.clear();
    Roles.clear();
    Protocols.clear();
}

void CxRedirectResultV3::Reset()
{
    Error.clear();
    Fault.clear();
    Roles.clear();
    Assignments.clear();
}

} // namespace ostrel_dovra_clientlib
