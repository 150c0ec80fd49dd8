// The test allocation service as later tests use it: canned answers per user
// and role for the three generations, the management API, scripted replies,
// https with a certificate made for the run, its script language, and the
// program.

#include "AllocationH.h"
#include "AllocationNamespaces.h"
#include "CallResult.h"
#include "SelfSignedCertificate.h"
#include "TestAllocationService.h"

#include "ChildProcess.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <signal.h>
#include <thread>

namespace {

using TestPeer::AllocationScript;
using TestPeer::TestAllocationService;

// Shared by most tests below, so a change here reaches many expectations. A policy line belongs to
// the assignment before it, here desk1. Alice has a password and the admin mark, bob has neither.
// The layout line with * serves devices that have no line of their own. The text ends with a
// newline, which lets tests append further directives to it.
const char* const Script = R"(# alice has two resources; bob chooses a role first
user alice password=secret admin
assignment alice name=desk1 address=10.0.0.5 hostname=desk1.lab friendly="Desk 1" port=3389 protocols=OstrelLumo:42966:5.4,MsRdp:3389 offset=10,20 size=1280,1024 usbdefault=true dynamic=a=1 dynamic="b = 2" policytype=Dynamic assignmentrole=Staff
policy <Policy O="1"><Compression V="1" O="0"/><ErrorTimeout>30000</ErrorTimeout></Policy>
assignment alice name=desk2 errorcode=7 fault="Resource is in maintenance"
role bob Admins description="Administrators" public=False
role bob Users
assignment bob role=Admins name=srv1 address=10.0.0.9 protocols=MsRdp:3389
layout * Office default
layout SN-1 Home
command DoCommandReboot 3 description="Not allowed" message="ask an administrator"
savelayout 5
event 0 "OK, noted"
)";

// One context per test, freed with what it read. Its calls send the SOAPAction
// that the message definitions declare for each operation.
class Client
{
public:
    Client() : m_soap(soap_new()) {}
    // The order matters: first the C++ objects that the context manages, then its remaining
    // temporary data, then the context itself. Everything the calls returned lives in that memory,
    // so a document must not be used after its client is gone.
    ~Client()
    {
        soap_destroy(m_soap);
        soap_end(m_soap);
        soap_free(m_soap);
    }
    // A copy would share the context and free it a second time.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    struct soap* soap() const { return m_soap; }

    // Optional strings in the messages are pointers. This makes one that the context owns, so it
    // stays valid through the call and nobody has to delete it; -1 asks gSOAP for a single object,
    // not an array.
    std::string* Text(const std::string& text)
    {
        std::string* s = soap_new_xsd__string(m_soap, -1);
        *s = text;
        return s;
    }

    // One template for all operations: the request and response types are deduced from the
    // generated call function, so a mismatched pair does not compile. The null argument stands for
    // the SOAPAction and leaves the choice to the generated code. The return value is the gSOAP
    // result, which can also be an HTTP status such as 404.
    template <typename Request, typename Response>
    int Call(int (*call)(struct soap*, const char*, const char*, Request*, Response*), const std::string& url,
             Request& request, Response& response)
    {
        return AllocationSoap::RunCall(m_soap,
                                       [&] { return call(m_soap, url.c_str(), nullptr, &request, &response); });
    }

    // A role selects the by-role operation, and then the password is not sent at all. The result
    // code is stored even when the call fails, which is how tests tell a fault from an HTTP error,
    // since the returned pointer is null in both cases. The document belongs to this client.
    wsdovra__RedirectDocument3* RedirectV3(const std::string& url, const std::string& uid,
                                           const char* password = nullptr, const char* role = nullptr,
                                           int* result = nullptr)
    {
        int rc = SOAP_OK;
        wsdovra__RedirectDocument3* document = nullptr;
        if (role) {
            _wsdovra__RequestRedirectByRoleL3 request;
            request.soap_default(m_soap);
            request.Uid = Text(uid);
            request.Role = Text(role);
            auto* response = soap_new__wsdovra__RequestRedirectByRoleL3Response(m_soap, -1);
            rc = Call(soap_call___wsdovra__RequestRedirectByRoleL3, url, request, *response);
            document = response->RequestRedirectByRoleL3Result;
        } else {
            _wsdovra__RequestRedirectL3 request;
            request.soap_default(m_soap);
            request.Uid = Text(uid);
            // Without a password the whole Auth element stays out, so a missing password and a
            // wrong one are different requests.
            if (password) {
                request.Auth = soap_new_wsdovra__AuthenticationInformation(m_soap, -1);
                request.Auth->soap_default(m_soap);
                request.Auth->Password = Text(password);
            }
            auto* response = soap_new__wsdovra__RequestRedirectL3Response(m_soap, -1);
            rc = Call(soap_call___wsdovra__RequestRedirectL3, url, request, *response);
            document = response->RequestRedirectL3Result;
        }
        if (result)
            *result = rc;
        // The document pointer was taken from the response whatever the outcome of the call; it is
        // passed on only if the call succeeded.
        return rc == SOAP_OK ? document : nullptr;
    }

private:
    struct soap* m_soap;
};

std::string allocationUrl(const TestAllocationService& service)
{
    return service.Url() + "/client/query.asmx";
}

std::string managementUrl(const TestAllocationService& service)
{
    return service.Url() + "/api/api.asmx";
}

TEST(AllocationService, answers_generation_three_with_every_assignment_of_the_user)
{
    // Each test starts its own service, so the list of recorded requests begins empty and scripts
    // do not affect other tests.
    TestAllocationService service(AllocationScript::Parse(Script));
    Client client;
    auto* document = client.RedirectV3(allocationUrl(service), "alice", "secret");
    ASSERT_NE(nullptr, document);
    EXPECT_EQ(wsdovra__RedirectDocumentType__RedirectDocument, document->DocumentType);
    // The assignments come back in script order, so index 0 is desk1 and index 1 desk2. The count
    // is asserted fatally because both are accessed below.
    ASSERT_EQ(2u, document->AssignmentList.size());
    const wsdovra__ExtendedRedirectInformation& desk1 = *document->AssignmentList[0];
    EXPECT_EQ("desk1", *desk1.RedirectName);
    EXPECT_EQ("10.0.0.5", *desk1.RedirectAddress);
    EXPECT_EQ("desk1.lab", *desk1.RedirectHostname);
    EXPECT_EQ("Desk 1", *desk1.FriendlyName);
    EXPECT_EQ("Staff", *desk1.AssignmentRole);
    EXPECT_EQ(10, desk1.OffsetX);
    EXPECT_EQ(20, desk1.OffsetY);
    EXPECT_EQ(1280, desk1.X);
    EXPECT_EQ(1024, desk1.Y);
    EXPECT_TRUE(desk1.IsUsbDefault);
    // The script sets only usbdefault, so this shows that the two flags are independent and that
    // one left out is false.
    EXPECT_FALSE(desk1.IsUsbAllowed);
    // The dynamic option may be repeated and each use adds an entry. The quotes in the script keep
    // the spaces of "b = 2" inside one value, and an equals sign in the value does not split it
    // again.
    EXPECT_EQ((std::vector<std::string>{"a=1", "b = 2"}), desk1.DynamicPolicy);
    EXPECT_EQ(wsdovra__PolicyType__Dynamic, desk1.PolicyType);
    EXPECT_EQ(nullptr, desk1.FaultInformation);
    ASSERT_NE(nullptr, desk1.Protocols);
    ASSERT_EQ(2u, desk1.Protocols->ProtocolsList.size());
    // A protocol is written as name, port and optional version with colons between, and commas
    // separate the entries: OstrelLumo:42966:5.4 gives port 42966 and version "5.4".
    EXPECT_EQ(wsdovra__SessionProtocol__OstrelLumo, desk1.Protocols->ProtocolsList[0]->ProtocolName);
    EXPECT_EQ(42966, desk1.Protocols->ProtocolsList[0]->ProtocolServicePort);
    EXPECT_EQ("5.4", *desk1.Protocols->ProtocolsList[0]->ProtocolVersion);
    // The policy is given as XML in the script and arrives as a structure: attributes such as O
    // and V as numbers, the text of ErrorTimeout as a string.
    ASSERT_NE(nullptr, desk1.Policy);
    EXPECT_EQ(1, desk1.Policy->O);
    ASSERT_NE(nullptr, desk1.Policy->Compression);
    EXPECT_EQ(1, desk1.Policy->Compression->V);
    EXPECT_EQ("30000", *desk1.Policy->ErrorTimeout);

    // Options left out of the script are absent from the answer, not empty: desk2 has no address,
    // so the pointer is null. Its error code and text travel inside the assignment, while the
    // document around it is still a normal one.
    const wsdovra__ExtendedRedirectInformation& desk2 = *document->AssignmentList[1];
    EXPECT_EQ(nullptr, desk2.RedirectAddress);
    ASSERT_NE(nullptr, desk2.FaultInformation);
    EXPECT_EQ(7, desk2.FaultInformation->ErrorCode);
    EXPECT_EQ("Resource is in maintenance", *desk2.FaultInformation->Fault);

    // The service also records what it was asked. The password is optional there, and value_or
    // turns a missing one into an empty string that fails the comparison without throwing.
    const auto requests = service.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("RequestRedirectL3", requests[0].operation);
    EXPECT_EQ("/client/query.asmx", requests[0].path);
    EXPECT_EQ("alice", requests[0].user);
    EXPECT_EQ("secret", requests[0].password.value_or(""));
    EXPECT_EQ("http", requests[0].scheme);
}

TEST(AllocationService, offers_roles_and_then_the_assignments_of_the_chosen_role)
{
    TestAllocationService service(AllocationScript::Parse(Script));
    Client client;
    // Bob has role lines, so a request without a role is answered with the list of roles to choose
    // from and not with assignments.
    auto* roles = client.RedirectV3(allocationUrl(service), "bob");
    ASSERT_NE(nullptr, roles);
    EXPECT_EQ(wsdovra__RedirectDocumentType__RoleDocument, roles->DocumentType);
    ASSERT_EQ(2u, roles->Roles.size());
    EXPECT_EQ("Admins", *roles->Roles[0]->Name);
    EXPECT_EQ("Administrators", *roles->Roles[0]->Description);
    EXPECT_EQ("False", *roles->Roles[0]->Public);
    // The second role was scripted with a name only, so its other members are missing.
    EXPECT_EQ(nullptr, roles->Roles[1]->Public);

    auto* admins = client.RedirectV3(allocationUrl(service), "bob", nullptr, "Admins");
    ASSERT_NE(nullptr, admins);
    ASSERT_EQ(1u, admins->AssignmentList.size());
    EXPECT_EQ("srv1", *admins->AssignmentList[0]->RedirectName);

    // A role that exists but has no assignment gives an ordinary document with an empty list. Only
    // a role that the script does not name leads to the error document checked next.
    auto* users = client.RedirectV3(allocationUrl(service), "bob", nullptr, "Users");
    ASSERT_NE(nullptr, users);
    EXPECT_EQ(wsdovra__RedirectDocumentType__RedirectDocument, users->DocumentType);
    EXPECT_TRUE(users->AssignmentList.empty());

    auto* unknown = client.RedirectV3(allocationUrl(service), "bob", nullptr, "Guests");
    ASSERT_NE(nullptr, unknown);
    EXPECT_EQ(wsdovra__RedirectDocumentType__Error, unknown->DocumentType);
    EXPECT_EQ("Unknown role: Guests", *unknown->Fault);
    // The newest request is the last in the list, and the role is recorded even though it was
    // refused.
    EXPECT_EQ("Guests", service.Requests().back().role.value_or(""));
}

TEST(AllocationService, refuses_unknown_users_and_wrong_passwords_with_an_error_document)
{
    TestAllocationService service(AllocationScript::Parse(Script));
    Client client;
    const struct
    {
        const char* uid;
        const char* password;
        const char* fault;
    } cases[] = {
        {"mallory", "x", "Unknown user: mallory"},
        {"alice", "wrong", "Invalid credentials"},
        {"alice", nullptr, "Invalid credentials"},
    };
    // The refusals are not SOAP faults: the call succeeds and RedirectV3 returns a document, whose
    // type and text carry the error. The last two cases show that no password and a wrong password
    // get the same answer.
    for (const auto& c : cases) {
        auto* document = client.RedirectV3(allocationUrl(service), c.uid, c.password);
        ASSERT_NE(nullptr, document) << c.uid;
        EXPECT_EQ(wsdovra__RedirectDocumentType__Error, document->DocumentType) << c.uid;
        ASSERT_NE(nullptr, document->Fault);
        EXPECT_EQ(c.fault, *document->Fault);
    }
}

TEST(AllocationService, answers_the_older_generations_with_the_first_assignment)
{
    TestAllocationService service(AllocationScript::Parse(Script));
    Client client;
    // This request carries no password, and alice still gets her first assignment. The response
    // object is on the stack, but what its members point to belongs to the client's context.
    _wsdovra__RequestRedirectL v1;
    v1.soap_default(client.soap());
    v1.Uid = client.Text("alice");
    _wsdovra__RequestRedirectLResponse r1;
    ASSERT_EQ(SOAP_OK, client.Call(soap_call___wsdovra__RequestRedirectL, allocationUrl(service), v1, r1));
    ASSERT_NE(nullptr, r1.RequestRedirectLResult);
    EXPECT_EQ("desk1", *r1.RequestRedirectLResult->RedirectName);
    // This comes from the port option of the assignment, which is separate from the ports in its
    // protocols list.
    EXPECT_EQ(3389, r1.RequestRedirectLResult->RedirectPort);
    ASSERT_NE(nullptr, r1.RequestRedirectLResult->Policy);
    // Alice has no role lines, so the roles are absent.
    EXPECT_EQ(nullptr, r1.RequestRedirectLResult->Roles);

    _wsdovra__RequestRedirectL2 v2;
    v2.soap_default(client.soap());
    v2.Uid = client.Text("bob");
    _wsdovra__RequestRedirectL2Response r2;
    ASSERT_EQ(SOAP_OK, client.Call(soap_call___wsdovra__RequestRedirectL2, allocationUrl(service), v2, r2));
    ASSERT_NE(nullptr, r2.RequestRedirectL2Result);
    EXPECT_EQ(wsdovra__RedirectDocumentType__RoleDocument, r2.RequestRedirectL2Result->DocumentType);
    // In this generation the roles are a pointer to a list, unlike the plain list of generation
    // three, so the null check has to come before the size.
    ASSERT_NE(nullptr, r2.RequestRedirectL2Result->Roles);
    EXPECT_EQ(2u, r2.RequestRedirectL2Result->Roles->size());

    // Naming the role skips the role document: the answer is the first assignment of that role,
    // srv1, with its protocols.
    _wsdovra__RequestRedirectByRoleL2 byRole;
    byRole.soap_default(client.soap());
    byRole.Uid = client.Text("bob");
    byRole.Role = client.Text("Admins");
    _wsdovra__RequestRedirectByRoleL2Response r3;
    ASSERT_EQ(SOAP_OK, client.Call(soap_call___wsdovra__RequestRedirectByRoleL2, allocationUrl(service), byRole, r3));
    ASSERT_NE(nullptr, r3.RequestRedirectByRoleL2Result);
    EXPECT_EQ("srv1", *r3.RequestRedirectByRoleL2Result->RedirectName);
    ASSERT_NE(nullptr, r3.RequestRedirectByRoleL2Result->Protocols);
    EXPECT_EQ(wsdovra__SessionProtocol__MsRdp,
              r3.RequestRedirectByRoleL2Result->Protocols->ProtocolsList.at(0)->ProtocolName);
}

TEST(AllocationService, an_older_server_refuses_the_newer_generation_with_a_fault)
{
    // The appended directive limits the service to the first two generations. The generation three
    // request then fails as a whole with a SOAP fault, unlike a refused user, who gets an error
    // document.
    TestAllocationService service(AllocationScript::Parse(std::string(Script) + "generations 1 2\n"));
    Client client;
    int result = SOAP_OK;
    EXPECT_EQ(nullptr, client.RedirectV3(allocationUrl(service), "alice", "secret", nullptr, &result));
    EXPECT_EQ(SOAP_FAULT, result);
    EXPECT_STREQ("The operation RequestRedirectL3 is not supported", *soap_faultstring(client.soap()));
}

TEST(AllocationService, serves_the_management_api_at_its_own_path)
{
    TestAllocationService service(AllocationScript::Parse(Script));
    Client client;

    // The script has no command line for this operation, so the answer is a single return with
    // error code 0.
    _tarnixapi__DoCommandLogoff logoff;
    logoff.soap_default(client.soap());
    logoff.UserId = client.Text("alice");
    _tarnixapi__DoCommandLogoffResponse logoffResult;
    ASSERT_EQ(SOAP_OK, client.Call(soap_call___tarnixapi__DoCommandLogoff, managementUrl(service), logoff,
                                   logoffResult));
    ASSERT_EQ(1u, logoffResult.DoCommandLogoffResult->Returns.size());
    EXPECT_EQ(0, logoffResult.DoCommandLogoffResult->Returns[0]->ErrorCode);

    // Scripted with code 3, a description and a message. The call itself still succeeds; the
    // refusal is in the returned entry.
    _tarnixapi__DoCommandReboot reboot;
    reboot.soap_default(client.soap());
    _tarnixapi__DoCommandRebootResponse rebootResult;
    ASSERT_EQ(SOAP_OK, client.Call(soap_call___tarnixapi__DoCommandReboot, managementUrl(service), reboot,
                                   rebootResult));
    const tarnixapi__TApiGenericReturn& refused = *rebootResult.DoCommandRebootResult->Returns.at(0);
    EXPECT_EQ(3, refused.ErrorCode);
    EXPECT_EQ("Not allowed", *refused.ErrorDescription);
    EXPECT_EQ("ask an administrator", *refused.Message);

    _tarnixapi__RequestMonitorLayoutIDs layouts;
    layouts.soap_default(client.soap());
    layouts.AccessDevice = soap_new_tarnixapi__AccessDeviceInformation(client.soap(), -1);
    layouts.AccessDevice->soap_default(client.soap());
    // No layout line names SN-2, so the entry for * applies and Office is offered, marked as
    // default. Home belongs to SN-1 and must not appear.
    layouts.AccessDevice->SerialNumber = client.Text("SN-2");
    _tarnixapi__RequestMonitorLayoutIDsResponse layoutList;
    ASSERT_EQ(SOAP_OK, client.Call(soap_call___tarnixapi__RequestMonitorLayoutIDs, managementUrl(service), layouts,
                                   layoutList));
    ASSERT_EQ(1u, layoutList.RequestMonitorLayoutIDsResult->MLOList.size());
    EXPECT_EQ("Office", *layoutList.RequestMonitorLayoutIDsResult->MLOList[0]->Name);
    EXPECT_EQ(1, layoutList.RequestMonitorLayoutIDsResult->MLOList[0]->IsDefault);

    _tarnixapi__RequestSaveLayoutInformation save;
    save.soap_default(client.soap());
    _tarnixapi__RequestSaveLayoutInformationResponse saved;
    ASSERT_EQ(SOAP_OK, client.Call(soap_call___tarnixapi__RequestSaveLayoutInformation, managementUrl(service), save,
                                   saved));
    // The number comes from the savelayout line of the script.
    EXPECT_EQ(5, saved.RequestSaveLayoutInformationResult->ErrorCode);

    // The administrator mark is reported only together with the right password: alice with "guess"
    // gets 0 for both. Bob has no password in the script, and an empty one does not authenticate
    // him.
    const struct
    {
        const char* user;
        const char* password;
        int authenticated;
        int administrator;
    } credentials[] = {{"alice", "secret", 1, 1}, {"alice", "guess", 0, 0}, {"bob", "", 0, 0}};
    for (const auto& c : credentials) {
        _tarnixapi__RequestValidateCredentials check;
        check.soap_default(client.soap());
        check.Credentials = soap_new_tarnixapi__CredentialsInformation(client.soap(), -1);
        check.Credentials->soap_default(client.soap());
        check.Credentials->UserID = client.Text(c.user);
        check.Credentials->Password = client.Text(c.password);
        _tarnixapi__RequestValidateCredentialsResponse checked;
        ASSERT_EQ(SOAP_OK, client.Call(soap_call___tarnixapi__RequestValidateCredentials, managementUrl(service),
                                       check, checked));
        EXPECT_EQ(c.authenticated, checked.RequestValidateCredentialsResult->IsAuthenticated) << c.password;
        EXPECT_EQ(c.administrator, checked.RequestValidateCredentialsResult->IsAdministrator) << c.password;
    }

    // The management API is not served at the allocation path, nor the other way.
    EXPECT_EQ(404, client.Call(soap_call___tarnixapi__DoCommandLogoff, allocationUrl(service), logoff, logoffResult));
    // An unserved path is refused at the HTTP level, and gSOAP hands the status back as the result
    // of the call. That is why the code is fetched separately here while the returned document is
    // ignored.
    int result = SOAP_OK;
    client.RedirectV3(managementUrl(service), "alice", "secret", nullptr, &result);
    EXPECT_EQ(404, result);
    // The allocation service also answers at this second path.
    EXPECT_NE(nullptr, client.RedirectV3(service.Url() + "/resource/query.asmx", "alice", "secret"));
}

// Every operation of both services, sent empty, comes back with its response
// read: the result (where the response has one) is present.
TEST(AllocationService, answers_every_operation_of_both_services)
{
    TestAllocationService service(AllocationScript::Parse(Script));
    Client client;
    const std::string a = allocationUrl(service);
    const std::string m = managementUrl(service);
    int calls = 0;
    // The request and response come in by value as fresh objects, so no call sees data left by
    // another. The request is reset to its defaults and sent without a user or other content. The
    // last argument looks at the response and says whether the expected result is there, because
    // that member has a different name in each type.
    auto expectResult = [&](const char* name, auto call, const std::string& url, auto request, auto response,
                            auto result) {
        request.soap_default(client.soap());
        EXPECT_EQ(SOAP_OK, client.Call(call, url, request, response)) << name;
        EXPECT_TRUE(result(response)) << name;
        ++calls;
    };
    auto present = [](const auto& pointer) { return pointer != nullptr; };
    expectResult("RequestRedirectL", soap_call___wsdovra__RequestRedirectL, a, _wsdovra__RequestRedirectL(),
                 _wsdovra__RequestRedirectLResponse(), [&](auto& r) { return present(r.RequestRedirectLResult); });
    expectResult("RequestRedirectByRoleL", soap_call___wsdovra__RequestRedirectByRoleL, a,
                 _wsdovra__RequestRedirectByRoleL(), _wsdovra__RequestRedirectByRoleLResponse(),
                 [&](auto& r) { return present(r.RequestRedirectByRoleLResult); });
    expectResult("RequestRedirectL2", soap_call___wsdovra__RequestRedirectL2, a, _wsdovra__RequestRedirectL2(),
                 _wsdovra__RequestRedirectL2Response(), [&](auto& r) { return present(r.RequestRedirectL2Result); });
    expectResult("RequestRedirectByRoleL2", soap_call___wsdovra__RequestRedirectByRoleL2, a,
                 _wsdovra__RequestRedirectByRoleL2(), _wsdovra__RequestRedirectByRoleL2Response(),
                 [&](auto& r) { return present(r.RequestRedirectByRoleL2Result); });
    expectResult("RequestRedirectL3", soap_call___wsdovra__RequestRedirectL3, a, _wsdovra__RequestRedirectL3(),
                 _wsdovra__RequestRedirectL3Response(), [&](auto& r) { return present(r.RequestRedirectL3Result); });
    expectResult("RequestRedirectByRoleL3", soap_call___wsdovra__RequestRedirectByRoleL3, a,
                 _wsdovra__RequestRedirectByRoleL3(), _wsdovra__RequestRedirectByRoleL3Response(),
                 [&](auto& r) { return present(r.RequestRedirectByRoleL3Result); });
    // Its response has no result member, so there is nothing to inspect beyond the successful
    // call.
    expectResult("Reconfigure", soap_call___wsdovra__Reconfigure, a, _wsdovra__Reconfigure(),
                 _wsdovra__ReconfigureResponse(), [](auto&) { return true; });
    expectResult("RegisterEventL", soap_call___wsdovra__RegisterEventL, a, _wsdovra__RegisterEventL(),
                 _wsdovra__RegisterEventLResponse(), [&](auto& r) { return present(r.RegisterEventLResult); });
    expectResult("RegisterEventL2", soap_call___wsdovra__RegisterEventL2, a, _wsdovra__RegisterEventL2(),
                 _wsdovra__RegisterEventL2Response(), [&](auto& r) { return present(r.RegisterEventL2Result); });
    expectResult("DoCommandLogoff", soap_call___tarnixapi__DoCommandLogoff, m, _tarnixapi__DoCommandLogoff(),
                 _tarnixapi__DoCommandLogoffResponse(), [&](auto& r) { return present(r.DoCommandLogoffResult); });
    expectResult("DoCommandReboot", soap_call___tarnixapi__DoCommandReboot, m, _tarnixapi__DoCommandReboot(),
                 _tarnixapi__DoCommandRebootResponse(), [&](auto& r) { return present(r.DoCommandRebootResult); });
    expectResult("DoCommandPowercycle", soap_call___tarnixapi__DoCommandPowercycle, m,
                 _tarnixapi__DoCommandPowercycle(), _tarnixapi__DoCommandPowercycleResponse(),
                 [&](auto& r) { return present(r.DoCommandPowercycleResult); });
    expectResult("AccessRestriction", soap_call___tarnixapi__AccessRestriction, m, _tarnixapi__AccessRestriction(),
                 _tarnixapi__AccessRestrictionResponse(),
                 [&](auto& r) { return present(r.AccessRestrictionResult); });
    expectResult("RequestMonitorLayoutIDs", soap_call___tarnixapi__RequestMonitorLayoutIDs, m,
                 _tarnixapi__RequestMonitorLayoutIDs(), _tarnixapi__RequestMonitorLayoutIDsResponse(),
                 [&](auto& r) { return present(r.RequestMonitorLayoutIDsResult); });
    expectResult("RequestSaveLayoutInformation", soap_call___tarnixapi__RequestSaveLayoutInformation, m,
                 _tarnixapi__RequestSaveLayoutInformation(), _tarnixapi__RequestSaveLayoutInformationResponse(),
                 [&](auto& r) { return present(r.RequestSaveLayoutInformationResult); });
    expectResult("RequestValidateCredentials", soap_call___tarnixapi__RequestValidateCredentials, m,
                 _tarnixapi__RequestValidateCredentials(), _tarnixapi__RequestValidateCredentialsResponse(),
                 [&](auto& r) { return present(r.RequestValidateCredentialsResult); });
    // Nine operations of the allocation service and seven of the management API. The count guards
    // against a line being dropped from the list above.
    EXPECT_EQ(16, calls);
    // One record per call is expected. The path of a record tells which of the two services its
    // operation belongs to, and with that which function supplies the SOAPAction to compare with.
    const auto requests = service.Requests();
    ASSERT_EQ(16u, requests.size());
    // Each with its SOAPAction, but Reconfigure, which has none.
    for (const auto& r : requests)
        EXPECT_EQ((r.operation == "Reconfigure"     ? std::string()
                   : r.path == "/api/api.asmx" ? AllocationSoap::ManagementApiAction(r.operation)
                                               : AllocationSoap::AllocationServiceAction(r.operation)),
                  r.soapAction)
            << r.operation;
}

TEST(AllocationService, answers_event_reports)
{
    TestAllocationService service(AllocationScript::Parse(Script));
    Client client;
    _wsdovra__RegisterEventL2 report;
    report.soap_default(client.soap());
    _wsdovra__RegisterEventL2Response answer;
    ASSERT_EQ(SOAP_OK, client.Call(soap_call___wsdovra__RegisterEventL2, allocationUrl(service), report, answer));
    ASSERT_NE(nullptr, answer.RegisterEventL2Result);
    // The quotes in the script keep the comma and the space within one text. This description is a
    // wide string, unlike the texts of the other answers.
    EXPECT_EQ(L"OK, noted", answer.RegisterEventL2Result->Description);
    EXPECT_EQ(0u, answer.RegisterEventL2Result->Code);
}

TEST(AllocationService, applies_scripted_replies_by_operation_user_and_count)
{
    // Traced through the calls below: bob's request meets the line for his name and gets the
    // fault, without using up the single 503. Alice's first request takes the 503. Her second
    // finds that line spent and meets only the delay, after which the normal answer follows.
    TestAllocationService service(AllocationScript::Parse(std::string(Script) + R"(
on RequestRedirectL3 user=bob fault Server "bob is locked out"
on RequestRedirectL3 times=1 http 503 text/plain "busy"
on * times=1 delay 50
)"));
    Client client;
    int result = SOAP_OK;
    client.RedirectV3(allocationUrl(service), "bob", nullptr, nullptr, &result);
    // The word Server in the script becomes the fault code of the reply, which gSOAP reports as a
    // server fault.
    EXPECT_EQ(SOAP_SVR_FAULT, result);
    EXPECT_STREQ("bob is locked out", *soap_faultstring(client.soap()));
    client.RedirectV3(allocationUrl(service), "alice", "secret", nullptr, &result);
    EXPECT_EQ(503, result);
    // The 503 is used up; the pause comes before the canned answer.
    EXPECT_NE(nullptr, client.RedirectV3(allocationUrl(service), "alice", "secret"));

    // The new script replaces the old one completely while the service keeps running: alice now
    // needs no password and has one assignment with a new name.
    service.SetScript(AllocationScript::Parse("user alice\nassignment alice name=other address=10.1.1.1\n"));
    auto* replaced = client.RedirectV3(allocationUrl(service), "alice");
    ASSERT_NE(nullptr, replaced);
    EXPECT_EQ("other", *replaced->AssignmentList.at(0)->RedirectName);
    // Three calls before the replacement and one after it, so changing the script does not clear
    // the record.
    EXPECT_EQ(4u, service.Requests().size());
}

TEST(AllocationService, holds_a_request_unanswered_until_released)
{
    TestAllocationService service(AllocationScript::Parse(std::string(Script) + "on RequestRedirectL3 hold\n"));
    // The call blocks until the service answers, so it runs on its own thread. The client is
    // created there too, since a gSOAP context must not be used by two threads at once.
    auto answered = std::async(std::launch::async, [&service] {
        Client client;
        return client.RedirectV3(allocationUrl(service), "alice", "secret") != nullptr;
    });
    // Waits for the request to arrive, looking every 10 ms for at most 3000 rounds, about 30
    // seconds. It leaves the loop as soon as one request is held.
    for (int i = 0; i < 3000 && service.HeldRequests() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(1, service.HeldRequests());
    // A wait of zero only asks for the state. Timeout means that the client is still waiting, so
    // the request is really being held and was not answered already.
    EXPECT_EQ(std::future_status::timeout, answered.wait_for(std::chrono::seconds(0)));
    service.ReleaseHeld(); // the canned answer follows
    // Waits for the thread to finish and shows that a released request gets a real document, not a
    // dropped connection.
    EXPECT_TRUE(answered.get());
    EXPECT_EQ(0, service.HeldRequests());
}

TEST(AllocationService, serves_https_with_a_certificate_made_for_the_run)
{
    // Declared before the service, so it is destroyed after it and its files can be used for as
    // long as the service runs.
    TestPeer::SelfSignedCertificate certificate;
    TestPeer::AllocationServiceOptions options;
    options.certificateFile = certificate.ServerPem();
    TestAllocationService service(AllocationScript::Parse(Script), options);
    // A find result of 0 means that the address starts with this text; the port after it differs
    // from run to run.
    EXPECT_EQ(0u, service.Url().find("https://127.0.0.1:"));

    Client trusting;
    // The certificate is passed as the authority to trust, which works because it is self-signed.
    // The first null argument means that the client presents no certificate of its own.
    ASSERT_EQ(SOAP_OK, soap_ssl_client_context(trusting.soap(), SOAP_SSL_DEFAULT, nullptr, nullptr,
                                               certificate.CertificatePem().c_str(), nullptr, nullptr));
    auto* document = trusting.RedirectV3(allocationUrl(service), "alice", "secret");
    ASSERT_NE(nullptr, document) << *soap_faultstring(trusting.soap());
    EXPECT_EQ(2u, document->AssignmentList.size());
    EXPECT_EQ("https", service.Requests().at(0).scheme);

    // A client that trusts no certificate authority refuses the service.
    Client wary;
    // Setting up the context succeeds even without any authority. The default mode still verifies
    // the server, so the refusal comes only with the call below, during the TLS handshake.
    ASSERT_EQ(SOAP_OK, soap_ssl_client_context(wary.soap(), SOAP_SSL_DEFAULT, nullptr, nullptr, nullptr, nullptr,
                                               nullptr));
    int result = SOAP_OK;
    wary.RedirectV3(allocationUrl(service), "alice", "secret", nullptr, &result);
    EXPECT_EQ(SOAP_SSL_ERROR, result);
}

TEST(AllocationScriptParse, names_the_line_it_cannot_read)
{
    const struct
    {
        const char* script;
        const char* message;
    } cases[] = {
        {"user alice\nfrobnicate\n", "script line 2: unknown directive frobnicate"},
        {"assignment alice port=x\n", "script line 1: port is no number"},
        {"assignment alice colour=red\n", "script line 1: unknown option colour"},
        {"policy <Policy/>\n", "script line 1: policy before any assignment"},
        {"assignment a\npolicy <Policy O=\"x\"/>\n", "script line 2: the policy cannot be read"},
        {"assignment a\npolicy <Display/>\n", "script line 2: a policy starts with <Policy"},
        {"role alice\n", "script line 1: usage: role USER NAME"},
        {"on RequestRedirectL3 explode\n", "script line 1: unknown reply explode"},
        {"on RequestRedirectL3 body <<END\n<x/>\n", "script line 1: no line END ends the text"},
        {"user \"alice\n", "script line 1: unclosed quote"},
        {"assignment a size=10\n", "script line 1: size wants two numbers"},
    };
    for (const auto& c : cases) {
        try {
            AllocationScript::Parse(c.script);
            // Reached only when a faulty script was accepted without an exception.
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const TestPeer::ScriptError& e) {
            // Only the beginning of the message is compared, so the parser may add details after
            // it. The whole message is printed if the beginning does not match.
            EXPECT_EQ(0u, std::string(e.what()).find(c.message)) << e.what();
        }
    }
    // A file that cannot be read is reported with the same exception type as a bad line, so
    // callers need only one handler.
    EXPECT_THROW(AllocationScript::Load("/nonexistent/script"), TestPeer::ScriptError);
}

TEST(AllocationServiceProgram, serves_a_script_file_and_stops_on_sigterm)
{
    // Declared before the child process and so removed after it, which keeps the script in place
    // while the program runs.
    TestSupport::TempDir dir;
    const std::string script = dir.path() + "/script.txt";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs(Script, f);
        // Closing flushes the text to disk; it has to happen before the program is started and
        // reads the file.
        std::fclose(f);
    }
    TestSupport::ChildProcess program(TestSupport::binDir() + "/test-allocation-service",
                                      {"--script", script, "--https"}, {}, dir.path());
    // The program prints its address as the first line of its output. Waiting for the newline
    // ensures that the line is complete before it is cut out, and also that there is something to
    // connect to.
    ASSERT_TRUE(program.waitFor([&] { return program.out().find('\n') != std::string::npos; }, 20000))
        << program.err();
    const std::string url = program.out().substr(0, program.out().find('\n'));
    ASSERT_EQ(0u, url.find("https://127.0.0.1:")) << url;

    Client client;
    // The program was started without being given a certificate, and the test has no copy to
    // trust. The client therefore connects with verification of the server turned off.
    ASSERT_EQ(SOAP_OK, soap_ssl_client_context(client.soap(), SOAP_SSL_NO_AUTHENTICATION, nullptr, nullptr, nullptr,
                                               nullptr, nullptr));
    EXPECT_NE(nullptr, client.RedirectV3(url + "/client/query.asmx", "bob"));
    // The log line comes through the output of another process and may arrive later than the
    // answer to the call, so it is waited for and not checked at once.
    EXPECT_TRUE(program.waitFor(
        [&] { return program.out().find("RequestRedirectL3 /client/query.asmx user=bob") != std::string::npos; }))
        << program.out();
    // An exit status of 0 shows that the program handles the signal and ends in an orderly way
    // instead of being killed by it.
    program.signal(SIGTERM);
    EXPECT_EQ(0, program.waitExit());

    // The two failures have different exit statuses: 2 for an option the program does not know, 1
    // for a script it cannot read, with the reason on its error output.
    const auto bad = TestSupport::runProgram(TestSupport::binDir() + "/test-allocation-service", {"--colour"});
    EXPECT_EQ(2, bad.exitStatus);
    const auto missing =
        TestSupport::runProgram(TestSupport::binDir() + "/test-allocation-service", {"--script", "/nonexistent"});
    EXPECT_EQ(1, missing.exitStatus);
    EXPECT_NE(std::string::npos, missing.err.find("cannot read /nonexistent"));
}

} // namespace
