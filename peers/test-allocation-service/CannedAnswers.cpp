/*
 * Turns the script's data into gSOAP reply objects, allocated on the context of the connection
 * being answered. The three redirect answers begin with LookUp, which classes a request as an
 * error, a role list or a set of assignments. Generations 1 and 2 share FillTarget for the
 * document that follows, while generation 3 builds its own. The management answers read their
 * scripted values directly from the script. Nothing here changes the script, but replies point at
 * its policies, so it has to outlive the sending of every reply.
 */
#include "CannedAnswers.h"

#include "AllocationH.h"

namespace TestPeer {

// The outcome of LookUp. The role and assignment pointers refer to objects inside the script, so a
// Lookup is cheap to return and must not be kept beyond the script's life.
struct CannedAnswers::Lookup
{
    enum class Kind
    {
        Error,
        Roles,
        Assignments
    };
    // Starting as Error lets the failing paths of LookUp set just the fault text and return.
    Kind kind = Kind::Error;
    std::string fault;
    const std::vector<ScriptedRole>* roles = nullptr;
    std::vector<const ScriptedAssignment*> assignments;
};

namespace {

// The count -1 asks gSOAP for a single object rather than an array, and the context frees it.
// soap_default then gives a defined value to members the caller leaves alone, such as RedirectPort
// in an error document.
template <typename T>
T* make(struct soap* soap, T* (*create)(struct soap*, int))
{
    T* object = create(soap, -1);
    object->soap_default(soap);
    return object;
}

std::string* newText(struct soap* soap, const std::string& text)
{
    std::string* s = soap_new_xsd__string(soap, -1);
    *s = text;
    return s;
}

// No text becomes a null pointer, whereas an empty text becomes a pointer to an empty string, so a
// reply can tell "not scripted" from "scripted as empty".
std::string* newText(struct soap* soap, const std::optional<std::string>& text)
{
    return text ? newText(soap, *text) : nullptr;
}

} // namespace

CannedAnswers::CannedAnswers(struct soap* soap, const AllocationScript& script)
    : m_soap(soap)
    , m_script(script)
{
}

std::string* CannedAnswers::Text(const std::string& text)
{
    return newText(m_soap, text);
}

std::string* CannedAnswers::Text(const std::optional<std::string>& text)
{
    return newText(m_soap, text);
}

// The order of the checks decides which answer wins: unknown user, then password, then role list,
// then unknown role. A wrong password therefore hides the roles and assignments.
CannedAnswers::Lookup CannedAnswers::LookUp(const std::string& uid, const std::optional<std::string>& role,
                                            const std::optional<std::string>& password, bool checkPassword) const
{
    Lookup found;
    const ScriptedUser* user = m_script.FindUser(uid);
    if (!user) {
        found.fault = "Unknown user: " + uid;
        return found;
    }
    // This compares two optionals, so a request without a password differs from any scripted one:
    // with "abc" scripted, both no password and an empty one are refused. A user without a
    // scripted password passes with anything.
    if (checkPassword && user->password && password != user->password) {
        found.fault = "Invalid credentials";
        return found;
    }
    // Once a user has roles, assignments scripted without a role are out of reach here, because a
    // request without a role stops at the role list.
    if (!role && !user->roles.empty()) {
        found.kind = Lookup::Kind::Roles;
        found.roles = &user->roles;
        return found;
    }
    if (role) {
        bool known = false;
        for (const ScriptedRole& r : user->roles)
            known = known || r.name == *role;
        if (!known) {
            found.fault = "Unknown role: " + *role;
            return found;
        }
    }
    // The assignment list may be empty. That is not an error at this point; each generation
    // reports it in its own way.
    found.kind = Lookup::Kind::Assignments;
    found.assignments = m_script.AssignmentsFor(uid, role);
    return found;
}

namespace {

wsdovra__RoleEntry* roleEntry(struct soap* soap, const ScriptedRole& role)
{
    wsdovra__RoleEntry* entry = make(soap, soap_new_wsdovra__RoleEntry);
    entry->Name = newText(soap, role.name);
    entry->Description = newText(soap, role.description);
    entry->Public = newText(soap, role.isPublic);
    return entry;
}

std::vector<wsdovra__RoleEntry*> roleEntries(struct soap* soap, const std::vector<ScriptedRole>& roles)
{
    std::vector<wsdovra__RoleEntry*> entries;
    for (const ScriptedRole& r : roles)
        entries.push_back(roleEntry(soap, r));
    return entries;
}

wsdovra__ProtocolsListObject* protocolList(struct soap* soap, const std::vector<ScriptedProtocol>& protocols)
{
    wsdovra__ProtocolsListObject* list = make(soap, soap_new_wsdovra__ProtocolsListObject);
    for (const ScriptedProtocol& p : protocols) {
        wsdovra__ProtocolInformation* info = make(soap, soap_new_wsdovra__ProtocolInformation);
        // The script holds the protocol as a plain int and the cast checks no range, so the number
        // must already be a value of the enum.
        info->ProtocolName = static_cast<wsdovra__SessionProtocol>(p.protocol);
        info->ProtocolServicePort = p.port;
        info->ProtocolVersion = newText(soap, p.version);
        list->ProtocolsList.push_back(info);
    }
    return list;
}

} // namespace

// Document needs the members the two older generations have in common. The target callback runs
// before this returns, and only for an assignment, so ports and protocols keep their defaults in
// role and error documents.
template <typename Document>
void CannedAnswers::FillTarget(Document* document, const std::string& uid, const std::optional<std::string>& role,
                               const std::function<void(const ScriptedAssignment&)>& target)
{
    const Lookup found = LookUp(uid, role, std::nullopt, false);
    if (found.kind == Lookup::Kind::Roles) {
        document->DocumentType = wsdovra__RedirectDocumentType__RoleDocument;
        // Roles is a pointer in these generations, so the vector itself must also live on the
        // context; generation 3 holds it by value.
        document->Roles = soap_new_std__vectorTemplateOfPointerTowsdovra__RoleEntry(m_soap, -1);
        *document->Roles = roleEntries(m_soap, *found.roles);
    } else if (found.kind == Lookup::Kind::Assignments && !found.assignments.empty()) {
        const ScriptedAssignment& a = *found.assignments.front();
        document->DocumentType = wsdovra__RedirectDocumentType__RedirectDocument;
        document->RedirectName = Text(a.name);
        document->RedirectAddress = Text(a.address);
        document->RedirectHostname = Text(a.hostname);
        document->Policy = a.policy;
        target(a);
    } else {
        document->DocumentType = wsdovra__RedirectDocumentType__Error;
        // An Error lookup always carries a fault text. An empty one therefore means the user was
        // found but has no assignment.
        document->Fault = Text(found.fault.empty() ? "No resource is assigned to " + uid : found.fault);
    }
}

wsdovra__RedirectDocument* CannedAnswers::RedirectV1(const std::string& uid, const std::optional<std::string>& role)
{
    auto* document = make(m_soap, soap_new_wsdovra__RedirectDocument);
    FillTarget(document, uid, role, [&](const ScriptedAssignment& a) { document->RedirectPort = a.port; });
    return document;
}

wsdovra__RedirectDocument2* CannedAnswers::RedirectV2(const std::string& uid, const std::optional<std::string>& role)
{
    auto* document = make(m_soap, soap_new_wsdovra__RedirectDocument2);
    FillTarget(document, uid, role,
               [&](const ScriptedAssignment& a) { document->Protocols = protocolList(m_soap, a.protocols); });
    return document;
}

wsdovra__RedirectDocument3* CannedAnswers::RedirectV3(const std::string& uid, const std::optional<std::string>& role,
                                                      const std::optional<std::string>& password, bool checkPassword)
{
    auto* document = make(m_soap, soap_new_wsdovra__RedirectDocument3);
    const Lookup found = LookUp(uid, role, password, checkPassword);
    if (found.kind == Lookup::Kind::Error) {
        document->DocumentType = wsdovra__RedirectDocumentType__Error;
        document->Fault = Text(found.fault);
        return document;
    }
    if (found.kind == Lookup::Kind::Roles) {
        document->DocumentType = wsdovra__RedirectDocumentType__RoleDocument;
        document->Roles = roleEntries(m_soap, *found.roles);
        return document;
    }
    // With no assignments this stays a RedirectDocument with an empty list and no fault, unlike
    // generations 1 and 2.
    document->DocumentType = wsdovra__RedirectDocumentType__RedirectDocument;
    for (const ScriptedAssignment* a : found.assignments) {
        auto* item = make(m_soap, soap_new_wsdovra__ExtendedRedirectInformation);
        item->RedirectName = Text(a->name);
        item->RedirectAddress = Text(a->address);
        item->RedirectHostname = Text(a->hostname);
        item->OffsetX = a->offsetX;
        item->OffsetY = a->offsetY;
        // X and Y carry the size; the position goes into OffsetX and OffsetY.
        item->X = a->width;
        item->Y = a->height;
        item->AutoFullScreen = a->autoFullScreen;
        item->Protocols = protocolList(m_soap, a->protocols);
        item->Policy = a->policy;
        item->DynamicPolicy = a->dynamicPolicy;
        item->PolicyType = static_cast<wsdovra__PolicyType>(a->policyType);
        item->AssignmentRole = Text(a->assignmentRole);
        item->FriendlyName = Text(a->friendlyName);
        // The flag, not the code, decides: a scripted error code of 0 still sends
        // FaultInformation, and without the flag the pointer keeps its default.
        if (a->hasFaultInformation) {
            item->FaultInformation = make(m_soap, soap_new_wsdovra__ExtendedErrorInformation);
            item->FaultInformation->ErrorCode = a->errorCode;
            item->FaultInformation->Fault = Text(a->fault);
        }
        item->IsUsbAllowed = a->usbAllowed;
        item->IsUsbDefault = a->usbDefault;
        item->IsCommonPolicyDefault = a->commonPolicyDefault;
        document->AssignmentList.push_back(item);
    }
    return document;
}

tarnixapi__TApiGenericReturnList* CannedAnswers::CommandResult(const std::string& operation)
{
    // A copy with the default result, replaced only if the operation is scripted. An unscripted
    // operation thus sends an empty Message rather than none.
    ScriptedCommandResult result;
    auto scripted = m_script.commandResults.find(operation);
    if (scripted != m_script.commandResults.end())
        result = scripted->second;
    auto* entry = make(m_soap, soap_new_tarnixapi__TApiGenericReturn);
    entry->ErrorCode = result.errorCode;
    entry->ErrorDescription = Text(result.description);
    entry->Message = Text(result.message);
    auto* list = make(m_soap, soap_new_tarnixapi__TApiGenericReturnList);
    list->Returns.push_back(entry);
    return list;
}

tarnixapi__MLOInformationList* CannedAnswers::Layouts(const std::string& serial)
{
    auto* list = make(m_soap, soap_new_tarnixapi__MLOInformationList);
    for (const ScriptedLayout& layout : m_script.layouts) {
        // Matches keep script order and are not merged: with layouts for "*" and "A1", serial "A1"
        // gets both and "B2" only the first.
        if (layout.serial != "*" && layout.serial != serial)
            continue;
        auto* entry = make(m_soap, soap_new_tarnixapi__MLOInformation);
        entry->Name = Text(layout.name);
        entry->IsDefault = layout.isDefault ? 1 : 0;
        list->MLOList.push_back(entry);
    }
    return list;
}

tarnixapi__SaveLayoutResult* CannedAnswers::SaveLayout()
{
    auto* result = make(m_soap, soap_new_tarnixapi__SaveLayoutResult);
    result->ErrorCode = m_script.saveLayoutErrorCode;
    return result;
}

tarnixapi__CredentialsResult* CannedAnswers::Credentials(const std::string& user, const std::string& password)
{
    auto* result = make(m_soap, soap_new_tarnixapi__CredentialsResult);
    const ScriptedUser* known = m_script.FindUser(user);
    // Stricter than LookUp: a user without a scripted password is never authenticated here. The
    // order of the tests also guards the null pointer and the empty optional.
    const bool authenticated = known && known->password && *known->password == password;
    result->IsAuthenticated = authenticated ? 1 : 0;
    result->IsAdministrator = authenticated && known->admin ? 1 : 0;
    return result;
}

wsdovra__GenericResult* CannedAnswers::EventResult()
{
    auto* result = make(m_soap, soap_new_wsdovra__GenericResult);
    result->Code = m_script.eventCode;
    // Copying through iterators carries over one element per char, with no conversion of the
    // text's encoding.
    result->Description.assign(m_script.eventDescription.begin(), m_script.eventDescription.end());
    return result;
}

} // namespace TestPeer
