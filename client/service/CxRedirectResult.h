#pragma once

// The outcome of one assignment request, by generation: a role list to choose
// from (DocumentType 0), where to connect (1), or an error (2, with a tag of
// CxCommunication or the service's fault text in Error). Plain values: copied
// member by member, each list owns its entries; the gateway returns them by
// value and the caller owns them. Not thread-safe; one owner at a time.

#include "CxAssignment.h"
#include "CxSessionSettings.h"

#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

// One role the service offers.
struct CxRoleEntry
{
    std::string Name;
    std::string Description;
    int IsPublic = 1; // 0 when the service's Public text is "0" or "False"
};

// One protocol the resource can be reached on: a SessionProtocol code and
// the service port of that protocol.
struct CxProtocolEntry
{
    int Protocol = 0; // 0 Automatic, 1 MsRdp, 2 MsRdp6, 3 OstrelLumo, 4 Console, 5 MsICA
    int Port = 0;
    std::string Version; // the answer's ProtocolVersion is not taken: empty
};

// Document types of the result records (the wire's 0 and 1 are swapped).
enum CxDocumentType
{
    CxRoleListDocument = 0,
    CxRedirectDocument = 1,
    CxErrorDocument = 2
};

// Generation 1: one resource and its port.
struct CxRedirectResult
{
    int DocumentType = CxErrorDocument;
    std::string Error;
    std::string Fault; // left empty by every request
    std::string RedirectName;
    std::string RedirectAddress;
    std::string RedirectHostname;
    int RedirectPort = 0;
    CxSessionSettings Settings;
    std::vector<CxRoleEntry> Roles;

    // Clears the record for a new answer: Settings reset, the texts but
    // RedirectAddress emptied, RedirectPort 0, Roles emptied. DocumentType is
    // left as it is.
    void Reset();
};

// Generation 2: one resource and the protocols it can be reached on.
struct CxRedirectResultV2
{
    int DocumentType = CxErrorDocument;
    std::string Error;
    std::string Fault;
    std::string RedirectName;
    std::string RedirectAddress;
    std::string RedirectHostname;
    CxSessionSettings Settings;
    std::vector<std::string> DynamicPolicy; // generation 2 leaves it empty
    std::vector<ostrel_dovra_clientlib::CxProtocolEntry> Protocols;
    std::vector<CxRoleEntry> Roles;

    // As CxRedirectResult::Reset, and Protocols emptied; DynamicPolicy and
    // RedirectAddress are left as they are.
    void Reset();
};

// Generation 3: any number of assignments.
struct CxRedirectResultV3
{
    int DocumentType = CxErrorDocument;
    std::string Error;
    std::string Fault;
    std::vector<ostrel_dovra_clientlib::CxAssignment> Assignments;
    std::vector<CxRoleEntry> Roles;

    // Texts and lists emptied; DocumentType is left as it is.
    void Reset();
};

} // namespace ostrel_dovra_clientlib
