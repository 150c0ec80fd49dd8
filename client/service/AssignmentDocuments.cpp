// Reading the answer documents of the assignment requests into the results.

#include "AllocationH.h"
#include "AnswerReaders.h"
#include "CxCommunication.h"
#include "DebugLog.h"
#include "StringUtils.h"

namespace ostrel_dovra_clientlib {

namespace {

// The takeTarget, dropTarget and rolesOf overloads hide the differences between generations from
// the templates below; the compiler picks one by document or result type. Generation 1 names a
// single port, generation 2 a list of protocols.
void takeTarget(const wsdovra__RedirectDocument& document, CxRedirectResult& result)
{
    result.RedirectPort = document.RedirectPort;
}

void takeTarget(const wsdovra__RedirectDocument2& document, CxRedirectResultV2& result)
{
    result.Protocols = ReadProtocolList(document.Protocols);
}

// Nothing to empty for generation 1: the port is left as it is, and DocumentType tells the caller
// that it does not count.
void dropTarget(CxRedirectResult&)
{
}

void dropTarget(CxRedirectResultV2& result)
{
    result.Protocols.clear();
}

void dropTarget(CxRedirectResultV3& result)
{
    result.Assignments.clear();
}

// May return null when the document carries no role list; readRoles checks for that.
const std::vector<wsdovra__RoleEntry*>* rolesOf(const wsdovra__RedirectDocument& document)
{
    return document.Roles;
}

const std::vector<wsdovra__RoleEntry*>* rolesOf(const wsdovra__RedirectDocument2& document)
{
    return document.Roles;
}

// Here the list is a member of the document itself, so its address is never null. The pointer is
// valid only as long as the document.
const std::vector<wsdovra__RoleEntry*>* rolesOf(const wsdovra__RedirectDocument3& document)
{
    return &document.Roles;
}

// The roles of a role-list document, in order (nil entries skipped), with the
// generation's log lines.
template <typename Document>
std::vector<CxRoleEntry> readRoles(const Document& document, int generation)
{
    std::vector<CxRoleEntry> roles;
    // Logged before the list is looked at, so a role document without any roles still leaves a
    // trace.
    CxDebugLog("V%d Role list document received\n", generation);
    const std::vector<wsdovra__RoleEntry*>* list = rolesOf(document);
    if (!list)
        return roles;
    for (const wsdovra__RoleEntry* role : *list) {
        if (!role)
            continue;
        roles.push_back(ReadRoleEntry(*role));
        CxDebugLog("--> V%d Role: %s (%s) [Public = %ld]\n", generation, roles.back().Name.c_str(),
                   roles.back().Description.c_str(), static_cast<long>(roles.back().IsPublic));
    }
    return roles;
}

// An error document's text, with its log lines.
template <typename Result>
void softError(Result& result, const std::string* fault, const std::string& server, const char* requestText)
{
    result.Error = TrimmedString(fault);
    result.Fault.clear();
    result.DocumentType = CxErrorDocument;
    _g_SysLog("ALERT: The Tarnix Server located at %s may be misconfigured\n", server.c_str());
    CxDebugLog("%s returns a soft error: %s\n", requestText, result.Error.c_str());
}

// A document of unknown kind (or none: no warning).
template <typename Result>
void unknownDocument(Result& result, bool present, long kind, int generation)
{
    result.DocumentType = CxErrorDocument;
    result.Error = CxErrorTag::Unknown;
    result.Fault.clear();
    dropTarget(result);
    if (present)
        CxDebugLog("Warning: Unknown V%d document received [%ld].\n", generation, kind);
}

} // namespace

// Shared by generations 1 and 2, whose documents both describe one target. The kind of document
// selects which fields of the result are filled; the rest keep what they held. It is used only
// through the two ReadDocument overloads below, so its definition can stay in this source file.
template <typename Result, typename Document>
void CxCommunication::ReadSingleTarget(const Document* document, Result& result, Generation generation,
                                       bool withRole, const std::string& server)
{
    const int number = static_cast<int>(generation);
    // With no document the kind is -1, which must match none of the kinds tested below, because
    // those branches dereference the pointer.
    const long kind = document ? static_cast<long>(document->DocumentType) : -1;
    if (kind == wsdovra__RedirectDocumentType__Error) {
        softError(result, document->Fault, server,
                  generation == Generation::V1 ? "wsdovra__RequestRedirectL()" : "wsdovra__RequestRedirectL2()");
    } else if (kind == wsdovra__RedirectDocumentType__RoleDocument && !withRole) {
        result.DocumentType = CxRoleListDocument;
        result.Roles = readRoles(*document, number);
    } else if (kind == wsdovra__RedirectDocumentType__RedirectDocument) {
        result.DocumentType = CxRedirectDocument;
        result.RedirectName = TrimmedString(document->RedirectName);
        result.RedirectHostname = TrimmedString(document->RedirectHostname);
        result.RedirectAddress = TrimmedString(document->RedirectAddress);
        takeTarget(*document, result);
        // A generation 2 answer to a request with a role is the one case that writes no redirect
        // lines.
        if (generation == Generation::V1 || !withRole) {
            CxDebugLog("V%d Redirect received\n", number);
            CxDebugLog("** N: %s, H: %s, IP: %s\n", result.RedirectName.c_str(), result.RedirectHostname.c_str(),
                       result.RedirectAddress.c_str());
        }
        // ConvertPolicy leaves settings alone where the policy is silent, so they must be reset
        // before it runs.
        result.Settings.Reset();
        // The number picks the conversion: 1 reads only Sound, 2 reads the later settings as well.
        ConvertPolicy(document->Policy, result.Settings, static_cast<unsigned>(number));
    } else {
        unknownDocument(result, document != nullptr, kind, number);
    }
}

void CxCommunication::ReadDocument(const wsdovra__RedirectDocument* document, CxRedirectResult& result,
                                   Generation generation, bool withRole, const std::string& server)
{
    ReadSingleTarget(document, result, generation, withRole, server);
}

void CxCommunication::ReadDocument(const wsdovra__RedirectDocument2* document, CxRedirectResultV2& result,
                                   Generation generation, bool withRole, const std::string& server)
{
    ReadSingleTarget(document, result, generation, withRole, server);
}

// Generation 3 returns a list of assignments instead of one target, so it does not go through
// ReadSingleTarget. The generation parameter only keeps the signature in line with the other
// overloads, which RedirectRequest calls in the same way.
void CxCommunication::ReadDocument(const wsdovra__RedirectDocument3* document, CxRedirectResultV3& result,
                                   Generation /*generation: 3*/, bool withRole, const std::string& server)
{
    const long kind = document ? static_cast<long>(document->DocumentType) : -1;
    if (kind == wsdovra__RedirectDocumentType__Error) {
        softError(result, document->Fault, server,
                  withRole ? "RequestRedirectByRoleL3Result()" : "wsdovra__RequestRedirectL3()");
    } else if (kind == wsdovra__RedirectDocumentType__RoleDocument && !withRole) {
        result.DocumentType = CxRoleListDocument;
        result.Roles = readRoles(*document, 3);
        result.Assignments.clear();
    } else if (kind == wsdovra__RedirectDocumentType__RedirectDocument) {
        result.DocumentType = CxRedirectDocument;
        // Emptied first because the loop appends; the result then holds the assignments of this
        // document alone.
        result.Assignments.clear();
        // Failed assignments are kept, in state Unavailable, and only nil entries are dropped. Two
        // usable items, one failed and one nil give three records, so a non-empty list does not
        // mean that something can be connected.
        for (const wsdovra__ExtendedRedirectInformation* item : document->AssignmentList) {
            if (item)
                result.Assignments.push_back(ReadAssignment(*item));
        }
        CxDebugLog("V3 Redirect received\n");
        // Logging waits until all items are converted, so the dynamic-policy lines written by
        // ReadAssignment appear ahead of these.
        for (const CxAssignment& assignment : result.Assignments) {
            CxDebugLog("** N: %s, H: %s, IP: %s\n", assignment.m_Name.c_str(), assignment.m_Hostname.c_str(),
                       assignment.m_Address.c_str());
            if (!withRole)
                CxDebugLog("** State: %d, ErrorCode: %d, Fault: %d\n", static_cast<int>(assignment.m_State),
                           assignment.m_ErrorCode, assignment.m_Fault);
        }
    } else {
        unknownDocument(result, document != nullptr, kind, 3);
    }
}

} // namespace ostrel_dovra_clientlib
