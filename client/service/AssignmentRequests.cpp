// The assignment requests of the three generations, with and without role.

#include "AllocationH.h"
#include "AllocationNamespaces.h"
#include "CxCommunicationOperation.h"
#include "DebugLog.h"
#include "StringUtils.h"

using ostrel_dovra_clientlib::CxAuthenticationRecord;
using ostrel_dovra_clientlib::CxHardwareRecord;

namespace {

// The machine description of a request and the texts and lists it points to.
struct HardwareElement
{
    // Works on its own copy of the record, because element stores addresses: pointing into the
    // copy keeps them valid for the life of this object, whatever happens to the caller's record.
    explicit HardwareElement(const CxHardwareRecord& source)
        : record(source)
    {
        networkAddresses.string = record.NetworkAddresses;
        hardwareAddresses.string = record.HardwareAddresses;
        // Each group is sent with a closing semicolon: "A" and "B" become "A;" and "B;", as two
        // separate list items.
        for (const std::string& group : record.ResourceGroups)
            resourceGroups.string.push_back(group + ";");
        element.OperatingSystem = &record.OperatingSystem;
        element.OperatingSystemCSD = &record.OperatingSystemCSD;
        element.NetworkAddresses = &networkAddresses;
        element.HardwareAddresses = &hardwareAddresses;
        element.OperatingSystemLocale = static_cast<unsigned>(record.OperatingSystemLocale);
        element.AssetTag = &record.AssetTag;
        element.SerialNumber = &record.SerialNumber;
        element.Hostname = &record.Hostname;
        element.ResourceGroups = &resourceGroups;
        element.MonitorLayoutID = &record.MonitorLayoutID;
    }
    // A copied object would have an element still pointing into the original, so copying is ruled
    // out.
    HardwareElement(const HardwareElement&) = delete;
    HardwareElement& operator=(const HardwareElement&) = delete;

    CxHardwareRecord record;
    wsdovra__ArrayOfString networkAddresses;
    wsdovra__ArrayOfString hardwareAddresses;
    wsdovra__ArrayOfString resourceGroups;
    wsdovra__HardwareInformation element;
};

// The credentials of a request without role, overwritten when the request ends.
struct AuthenticationElement
{
    // The members are initialised before the body takes their addresses. Mode 1 selects Kerberos;
    // any other value falls back to Password.
    explicit AuthenticationElement(const CxAuthenticationRecord& auth)
        : password(auth.Password)
        , token(auth.Token)
        , mode(auth.Mode == 1 ? wsdovra__AuthenticationMode__Kerberos : wsdovra__AuthenticationMode__Password)
    {
        element.Password = &password;
        element.Token = &token;
        element.Mode = &mode;
    }
    // Overwrites only the copies held here; the caller's record keeps its password and token. As a
    // destructor it runs on each way out of the request, after the last use of element.
    ~AuthenticationElement()
    {
        WipeString(password);
        WipeString(token);
    }
    // A copy would share pointers to strings that the first destructor wipes.
    AuthenticationElement(const AuthenticationElement&) = delete;
    AuthenticationElement& operator=(const AuthenticationElement&) = delete;

    std::string password;
    std::string token;
    wsdovra__AuthenticationMode_ mode;
    wsdovra__AuthenticationInformation element;
};

// Builds the debug line of a request. A null role leaves the role part out; the user name is
// trimmed for the log only, while the request carries it as given.
std::string callLine(int generation, const std::string& uid, const std::string* role)
{
    std::string line = "Calling GetAssignmentV" + std::to_string(generation) + "() for UID = " + TrimmedString(uid);
    if (role)
        line += ", role = " + *role;
    return line + "\n";
}

} // namespace

// A protocol of 3 or 1 is an explicit choice and ignores availableProtocols; 0 leaves the choice
// to the bits, 2 for OstrelLumo and 1 for MsRdp. With protocol 0 and bits 3 both are listed,
// OstrelLumo first; with protocol 1 and bits 2 only MsRdp is. Any other protocol gives an empty
// list.
std::vector<wsdovra__SessionProtocol> SupportedProtocols(int protocol, int availableProtocols)
{
    std::vector<wsdovra__SessionProtocol> list;
    if (protocol == 3 || (protocol == 0 && (availableProtocols & 2)))
        list.push_back(wsdovra__SessionProtocol__OstrelLumo);
    if (protocol == 1 || (protocol == 0 && (availableProtocols & 1)))
        list.push_back(wsdovra__SessionProtocol__MsRdp);
    return list;
}

namespace ostrel_dovra_clientlib {

// The common course of each assignment request: fill the shared fields, let fill add those of the
// particular request, run the call, then turn its outcome into a result. The member pointer says
// where the response type keeps its document, whose type in turn selects the ReadDocument
// overload. Failures are returned as a result of type CxErrorDocument with a tag or text in Error.
template <typename Result, typename Request, typename Response, typename Document, typename Fill>
Result CxCommunication::RedirectRequest(Operation& operation, Generation generation, bool withRole, bool secret,
                                        const char* operationName, const std::string& line,
                                        int (*call)(struct soap*, const char*, const char*, Request*, Response*),
                                        Document* Response::*document, Fill&& fill)
{
    Result result;
    result.Reset();
    // The request stores the addresses of zone and agent, so both are locals that last until the
    // call is over.
    TimeZoneElement zone;
    operation.FillTimeZone(zone);
    std::string agent = operation.AgentVersion();
    Request request;
    request.LCID = operation.Lcid();
    request.Agent = &agent;
    request.TimeZone = &zone.element;
    // Runs after the shared fields are set and before the call. It stores pointers to the caller's
    // locals, which stay alive because the caller is still waiting for this function to return.
    fill(request);
    // The line contains the user name, so it is passed as an argument and not as the format; a
    // percent sign in it is printed as it stands.
    CxDebugLog("%s", line.c_str());

    // A password or a token never goes over plain http: such a request goes
    // to the https form of the address whatever its scheme. Every other
    // request goes where the address says.
    const std::string url = TrimString(operation.Url());
    const std::string endpoint = secret ? SecureForm(url) : url;
    const std::string action = AllocationSoap::AllocationServiceAction(operationName);
    Response response;
    // The request is passed by address and the response is filled in place; both are locals here,
    // so the call must be finished when Run returns.
    const int code = operation.Run(endpoint, [&](struct soap* soap) {
        return call(soap, endpoint.c_str(), action.c_str(), &request, &response);
    });
    // Tested before the code, so that an aborted operation reports Abort even if the call itself
    // succeeded or failed for another reason. The response is then dropped unread.
    if (!operation.Enabled() || operation.Aborted()) {
        result.Error = CxErrorTag::Abort;
        result.DocumentType = CxErrorDocument;
        return result;
    }
    if (code != SOAP_OK) {
        result.Fault.clear();
        result.DocumentType = CxErrorDocument;
        CxDebugLog("ERROR: %ld\n", static_cast<long>(code));
        // Asked only for an https endpoint: over plain http the client's TLS set-up has no bearing
        // on the failure, which then goes on to the general text below.
        if (!operation.TlsReady() && SoapCall::IsHttps(endpoint)) {
            // The client's own TLS set-up failed: nothing was sent, and the
            // server is not to blame.
            result.Error = CxErrorTag::TlsSetup;
            LogTlsSetupFailure(operation.CaFile(), operation.TlsFailure());
            CxDebugLog("%s returned a hard error: %s\n", RequestName(generation), result.Error.c_str());
            return result;
        }
        // Receives both the address as typed and the one used, which differ when credentials moved
        // the request to https.
        result.Error = HardErrorText(code, generation, withRole, url, endpoint, operation.Soap());
        // A server typed with http that answers no TLS where the credentials
        // were to go offers no https at all: they are not sent over http.
        if (secret && code == SOAP_SSL_ERROR && !SoapCall::IsHttps(url) && !operation.PeerSpokeTls()) {
            // Replaces the general text just set. All four conditions matter: an address typed
            // with https, or a peer that did speak TLS, keeps the general text, since neither
            // shows that https is missing.
            result.Error = CxErrorTag::NoHttps;
            _g_SysLog("ALERT: The Tarnix Server located at %s offers no https; passwords are never sent over plain "
                      "http\n",
                      operation.ServerUrl().c_str());
        }
        LogHardError(operation, generation, withRole, result.Error);
        return result;
    }
    if (generation == Generation::V3 && withRole)
        _g_SysLog("INFO: The Tarnix Server located at %s has responded\n", operation.ServerUrl().c_str());
    // The texts are copied into the result while the operation, owned by the caller, still exists;
    // nothing in the result points back into the response.
    ReadDocument(response.*document, result, generation, withRole, operation.ServerUrl());
    return result;
}

// The index is the generation number, with an empty entry for the unused 0; a new generation needs
// its entry here. Requests with a role are logged under the same names.
const char* CxCommunication::RequestName(Generation generation)
{
    static const char* const requestNames[] = {"", "wsdovra__RequestRedirectL()", "wsdovra__RequestRedirectL2()",
                                               "wsdovra__RequestRedirectL3()"};
    return requestNames[static_cast<int>(generation)];
}

// The debug line is written for each hard error. The system log is selective: generation 3 gets an
// alert with or without a role, in different words, generation 1 only without a role, and
// generation 2 none.
void CxCommunication::LogHardError(const Operation& operation, Generation generation, bool withRole,
                                   const std::string& error)
{
    const char* const server = operation.ServerUrl().c_str();
    if (generation == Generation::V3 && !withRole)
        _g_SysLog("ALERT: The Tarnix Server located at %s may be misconfigured\n", server);
    CxDebugLog("%s returned a hard error: %s\n", RequestName(generation), error.c_str());
    if (generation == Generation::V1 && !withRole)
        _g_SysLog("ALERT: The Tarnix Server located at %s is not responding or is misconfigured\n", server);
    if (generation == Generation::V3 && withRole)
        _g_SysLog("ALERT: The Tarnix Server located at %s is not responding\n", server);
}

// The request takes a pointer to the user name, hence the local copy. No credentials are sent, so
// secret is false and the address is used with the scheme it has.
CxRedirectResult CxCommunication::GetAssignmentV1(const std::string& uid)
{
    Operation operation(*this);
    std::string user = uid;
    return RedirectRequest<CxRedirectResult>(
        operation, Generation::V1, false, false, "RequestRedirectL", callLine(1, uid, nullptr), &soap_call___wsdovra__RequestRedirectL,
        &_wsdovra__RequestRedirectLResponse::RequestRedirectLResult,
        [&](_wsdovra__RequestRedirectL& request) { request.Uid = &user; });
}

// Passing true for withRole does more than choose log lines: a role list in reply is then treated
// as an unknown document, since the role has already been chosen.
CxRedirectResult CxCommunication::GetAssignmentV1(const std::string& uid, const std::string& role)
{
    Operation operation(*this);
    std::string user = uid;
    std::string chosenRole = role;
    return RedirectRequest<CxRedirectResult>(
        operation, Generation::V1, true, false, "RequestRedirectByRoleL", callLine(1, uid, &role),
        &soap_call___wsdovra__RequestRedirectByRoleL,
        &_wsdovra__RequestRedirectByRoleLResponse::RequestRedirectByRoleLResult,
        [&](_wsdovra__RequestRedirectByRoleL& request) {
            request.Uid = &user;
            request.Role = &chosenRole;
        });
}

// The protocol list is built before the request and must outlive it, as the request only points to
// it. It can be empty, for example with protocol 0 and no known bit in availableProtocols.
CxRedirectResultV2 CxCommunication::GetAssignmentV2(const std::string& uid, int protocol, int availableProtocols,
                                                    int queryFlags)
{
    Operation operation(*this);
    std::string user = uid;
    wsdovra__ArrayOfSessionProtocol protocols;
    protocols.SessionProtocol = SupportedProtocols(protocol, availableProtocols);
    return RedirectRequest<CxRedirectResultV2>(
        operation, Generation::V2, false, false, "RequestRedirectL2", callLine(2, uid, nullptr),
        &soap_call___wsdovra__RequestRedirectL2, &_wsdovra__RequestRedirectL2Response::RequestRedirectL2Result,
        [&](_wsdovra__RequestRedirectL2& request) {
            request.Uid = &user;
            request.QueryFlags = queryFlags;
            request.ProtocolsSupported = &protocols;
        });
}

// Differs from the overload without a role in the service operation called and in the added Role;
// the protocols and query flags are sent in the same way.
CxRedirectResultV2 CxCommunication::GetAssignmentV2(const std::string& uid, const std::string& role, int protocol,
                                                    int availableProtocols, int queryFlags)
{
    Operation operation(*this);
    std::string user = uid;
    std::string chosenRole = role;
    wsdovra__ArrayOfSessionProtocol protocols;
    protocols.SessionProtocol = SupportedProtocols(protocol, availableProtocols);
    return RedirectRequest<CxRedirectResultV2>(
        operation, Generation::V2, true, false, "RequestRedirectByRoleL2", callLine(2, uid, &role),
        &soap_call___wsdovra__RequestRedirectByRoleL2,
        &_wsdovra__RequestRedirectByRoleL2Response::RequestRedirectByRoleL2Result,
        [&](_wsdovra__RequestRedirectByRoleL2& request) {
            request.Uid = &user;
            request.Role = &chosenRole;
            request.QueryFlags = queryFlags;
            request.ProtocolsSupported = &protocols;
        });
}

// The only request here that carries credentials. The credentials object is declared after the
// operation and so destroyed before it, which wipes the copies as soon as the result has been
// built.
CxRedirectResultV3 CxCommunication::GetAssignmentV3(const std::string& uid, const CxAuthenticationRecord& auth,
                                                    const CxHardwareRecord& hardware, int protocol,
                                                    int availableProtocols, int queryFlags)
{
    Operation operation(*this);
    std::string user = uid;
    AuthenticationElement credentials(auth);
    HardwareElement machine(hardware);
    wsdovra__ArrayOfSessionProtocol protocols;
    protocols.SessionProtocol = SupportedProtocols(protocol, availableProtocols);
    // Either text is enough to force https. With both empty, as may happen in Kerberos mode, the
    // request goes to the address as configured, even over http.
    const bool secret = !auth.Password.empty() || !auth.Token.empty();
    return RedirectRequest<CxRedirectResultV3>(
        operation, Generation::V3, false, secret, "RequestRedirectL3", callLine(3, uid, nullptr),
        &soap_call___wsdovra__RequestRedirectL3, &_wsdovra__RequestRedirectL3Response::RequestRedirectL3Result,
        [&](_wsdovra__RequestRedirectL3& request) {
            request.Uid = &user;
            request.Auth = &credentials.element;
            request.QueryFlags = queryFlags;
            request.ProtocolsSupported = &protocols;
            request.ClientHardware = &machine.element;
        });
}

// Sends the machine description but no credentials, so secret is false. The overloads are told
// apart by their second argument: an authentication record there selects the request without a
// role.
CxRedirectResultV3 CxCommunication::GetAssignmentV3(const std::string& uid, const CxHardwareRecord& hardware,
                                                    const std::string& role, int protocol, int availableProtocols,
                                                    int /*queryFlags: not sent with a role*/)
{
    Operation operation(*this);
    std::string user = uid;
    std::string chosenRole = role;
    HardwareElement machine(hardware);
    wsdovra__ArrayOfSessionProtocol protocols;
    protocols.SessionProtocol = SupportedProtocols(protocol, availableProtocols);
    return RedirectRequest<CxRedirectResultV3>(
        operation, Generation::V3, true, false, "RequestRedirectByRoleL3", callLine(3, uid, nullptr),
        &soap_call___wsdovra__RequestRedirectByRoleL3,
        &_wsdovra__RequestRedirectByRoleL3Response::RequestRedirectByRoleL3Result,
        [&](_wsdovra__RequestRedirectByRoleL3& request) {
            request.Uid = &user;
            request.Role = &chosenRole;
            request.ProtocolsSupported = &protocols;
            request.ClientHardware = &machine.element;
        });
}

} // namespace ostrel_dovra_clientlib
