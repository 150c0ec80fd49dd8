// Assignment requests of the three generations against the test allocation
// service: error tags by generation, role lists, redirects and assignment
// lists with their policies, what goes on the wire, and an abort during a call.

#include "AllocationH.h"
#include "CxCommunicationSingleton.h"
#include "GatewayTestSupport.h"
#include "SoapCallGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <arpa/inet.h>
#include <atomic>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <strings.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using ostrel_dovra_clientlib::CxAuthenticationRecord;
using ostrel_dovra_clientlib::CxErrorDocument;
using ostrel_dovra_clientlib::CxHardwareRecord;
using ostrel_dovra_clientlib::CxMonitorLayoutEntry;
using ostrel_dovra_clientlib::CxRedirectDocument;
using ostrel_dovra_clientlib::CxRedirectResult;
using ostrel_dovra_clientlib::CxRedirectResultV2;
using ostrel_dovra_clientlib::CxRedirectResultV3;
using ostrel_dovra_clientlib::CxRoleEntry;
using ostrel_dovra_clientlib::CxRoleListDocument;
using ostrel_dovra_clientlib::CxSoapTimeouts;

using namespace GatewayTest;
using ostrel_dovra_clientlib::CxAssignment;
using ostrel_dovra_clientlib::CxAssignmentState;
using ostrel_dovra_clientlib::CxCommunication;
using ostrel_dovra_clientlib::CxCommunicationSingleton;

namespace {

enum class Operation
{
    V1,
    V1Role,
    V2,
    V2Role,
    V3,
    V3Role
};
const Operation AllOperations[] = {Operation::V1, Operation::V1Role, Operation::V2,
                                   Operation::V2Role, Operation::V3, Operation::V3Role};

const char* nameOf(Operation operation)
{
    static const char* const names[] = {"V1", "V1 with role", "V2", "V2 with role", "V3", "V3 with role"};
    return names[static_cast<int>(operation)];
}

CxAuthenticationRecord password(const std::string& text)
{
    CxAuthenticationRecord auth;
    auth.Password = text;
    return auth;
}

// The Error of a failed request, or "<document N>" for any other outcome.
template <typename Result>
std::string outcome(const Result& result)
{
    return result.DocumentType == CxErrorDocument ? result.Error
                                                  : "<document " + std::to_string(result.DocumentType) + ">";
}

std::string request(CxCommunication& gateway, Operation operation)
{
    switch (operation) {
    case Operation::V1:
        return outcome(gateway.GetAssignmentV1("alice"));
    case Operation::V1Role:
        return outcome(gateway.GetAssignmentV1("alice", "Staff"));
    case Operation::V2:
        return outcome(gateway.GetAssignmentV2("alice", 0, 3, 0));
    case Operation::V2Role:
        return outcome(gateway.GetAssignmentV2("alice", "Staff", 0, 3, 0));
    case Operation::V3:
        return outcome(gateway.GetAssignmentV3("alice", password("pw"), CxHardwareRecord(), 0, 3, 0));
    case Operation::V3Role:
        return outcome(gateway.GetAssignmentV3("alice", CxHardwareRecord(), "Staff", 0, 3, 0));
    }
    return std::string();
}

const char* const AliceScript = "user alice password=pw\n"
                                "role alice Staff\n"
                                "assignment alice name=desk1 address=10.0.0.5\n"
                                "assignment alice role=Staff name=desk2 address=10.0.0.6\n";

struct ErrorCase
{
    const char* name;
    const char* script; // added to AliceScript
    std::string expected[6]; // in the order of AllOperations
};

class HardErrorTags : public ::testing::TestWithParam<ErrorCase>
{
};

// Over https, with the test certificate trusted, so that every generation
// reaches the service.
TEST_P(HardErrorTags, map_each_failure_by_generation)
{
    const ErrorCase& c = GetParam();
    auto service = StartService(std::string(AliceScript) + c.script, Transport::Https);
    Gateway gateway(service->Url());
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(c.expected[i], request(gateway, AllOperations[i])) << nameOf(AllOperations[i]);
}

const std::string Unk = "*UNK*";
const std::string Conn = "*CONN*";
const std::string Down = "*STEPDOWN*";

INSTANTIATE_TEST_SUITE_P(
    Gateway, HardErrorTags,
    ::testing::Values(
        ErrorCase{"http_status_404", "on * http 404\n", {Unk, Unk, Unk, Unk, Unk, Unk}},
        ErrorCase{"http_status_403", "on * http 403\n", {Unk, Unk, Unk, Unk, Unk, Unk}},
        ErrorCase{"server_fault_gives_its_text",
                  "on * fault Server \"  No database\t\"\n",
                  {"No database", "No database", "No database", "No database", "No database", "No database"}},
        ErrorCase{"client_fault_gives_its_text",
                  "on * fault Client \"Bad request\"\n",
                  {"Bad request", "Bad request", "Bad request", "Bad request", "Bad request", "Bad request"}},
        ErrorCase{"fault_of_another_code_steps_down_from_generation_2",
                  "on * fault wsdovra:Other \"Unusual\"\n",
                  {"Unusual", "Unusual", Down, Down, Down, Down}},
        ErrorCase{"version_mismatch_steps_down_from_generation_2",
                  "on * fault VersionMismatch \"Too old\"\n",
                  {"Too old", "Too old", Down, Down, Down, Down}},
        ErrorCase{"a_generation_the_service_lacks_steps_down",
                  "generations 1\n",
                  {"<document 0>", "<document 1>", Down, Down, Down, Down}},
        ErrorCase{"connection_closed_without_answer", "on * close\n", {Conn, Conn, Conn, Conn, Conn, Conn}}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// A server that is down is a connection failure; only the request with
// credentials to an address of scheme https tells of the secure connection.
TEST(AssignmentRequests, an_unreachable_server_is_a_connection_error_but_for_credentials_to_https)
{
    LogRecorder log;
    RefusingPort port;
    Gateway gateway("127.0.0.1:" + std::to_string(port.Port()));
    const std::string server = "127.0.0.1:" + std::to_string(port.Port());
    const std::string tcp = "ERROR: " + std::to_string(SOAP_TCP_ERROR) + "\n";

    log.Clear();
    EXPECT_EQ(Conn, request(gateway, Operation::V1));
    EXPECT_EQ((std::vector<std::string>{"Calling GetAssignmentV1() for UID = alice\n", tcp,
                                        "wsdovra__RequestRedirectL() returned a hard error: *CONN*\n",
                                        "ALERT: The Tarnix Server located at " + server
                                            + " is not responding or is misconfigured\n"}),
              log.Lines());
    for (Operation operation : {Operation::V1Role, Operation::V2, Operation::V2Role, Operation::V3Role})
        EXPECT_EQ(Conn, request(gateway, operation)) << nameOf(operation);

    // The request with credentials goes to the https form of the address; a
    // server that is down is still down.
    log.Clear();
    EXPECT_EQ(Conn, request(gateway, Operation::V3));
    EXPECT_EQ((std::vector<std::string>{"Calling GetAssignmentV3() for UID = alice\n", tcp,
                                        "ALERT: The Tarnix Server located at " + server + " may be misconfigured\n",
                                        "wsdovra__RequestRedirectL3() returned a hard error: *CONN*\n"}),
              log.Lines());
    for (const char* scheme : {"https://", "HTTPS://"}) {
        Gateway secure(scheme + server);
        EXPECT_EQ("*SSL*", request(secure, Operation::V3)) << scheme;
        EXPECT_EQ(Conn, request(secure, Operation::V3Role)) << scheme;
    }

    log.Clear();
    EXPECT_EQ(Conn, request(gateway, Operation::V3Role));
    EXPECT_EQ((std::vector<std::string>{"Calling GetAssignmentV3() for UID = alice\n", tcp,
                                        "wsdovra__RequestRedirectL3() returned a hard error: *CONN*\n",
                                        "ALERT: The Tarnix Server located at " + server + " is not responding\n"}),
              log.Lines());
}

TEST(AssignmentRequests, a_server_typed_with_http_that_offers_no_https_gets_no_credentials_and_is_named)
{
    LogRecorder log;
    auto plain = StartService(AliceScript, Transport::Http);
    const std::string server = "http://127.0.0.1:" + std::to_string(plain->Port());
    Gateway gateway(server);
    EXPECT_EQ("*NOHTTPS*", request(gateway, Operation::V3));
    EXPECT_TRUE(log.Has("ALERT: The Tarnix Server located at " + server
                        + " offers no https; passwords are never sent over plain http\n"));
    EXPECT_TRUE(log.Has("wsdovra__RequestRedirectL3() returned a hard error: *NOHTTPS*\n"));
    EXPECT_TRUE(plain->Requests().empty()) << "nothing reached the service over plain http";
    EXPECT_EQ("<document 0>", request(gateway, Operation::V1)) << "requests without credentials keep http";

    // A server that speaks TLS but whose certificate is not trusted offers
    // https: that stays a failure of the secure connection.
    auto secure = StartService(AliceScript, Transport::Https);
    Gateway untrusting("http://127.0.0.1:" + std::to_string(secure->Port()), nullptr, "");
    EXPECT_EQ("*SSL*", request(untrusting, Operation::V3));
}

TEST(AssignmentRequests, an_answer_later_than_the_receive_timeout_is_a_connection_error)
{
    auto service = StartService(std::string(AliceScript) + "on * delay 2500\n", Transport::Https);
    const CxSoapTimeouts timeouts{0, 1, 0};
    Gateway gateway(service->Url(), &timeouts);
    EXPECT_EQ(Conn, request(gateway, Operation::V1));
    EXPECT_EQ(Conn, request(gateway, Operation::V3));
}

TEST(AssignmentRequests, credentials_go_over_https_even_when_the_address_says_http)
{
    auto service = StartService(AliceScript, Transport::Https);
    const std::string plain = "http://127.0.0.1:" + std::to_string(service->Port());
    Gateway gateway(plain);

    const CxRedirectResultV3 result = gateway.GetAssignmentV3("alice", password("pw"), CxHardwareRecord(), 0, 3, 0);
    EXPECT_EQ(CxRoleListDocument, result.DocumentType) << result.Error;
    ASSERT_EQ(1u, service->Requests().size());
    EXPECT_EQ("https", service->Requests()[0].scheme);
    EXPECT_EQ("/client/query.asmx", service->Requests()[0].path);
    EXPECT_EQ("pw", service->Requests()[0].password.value_or(""));

    // Requests without credentials keep the address's scheme: plain http
    // reaches no answer from a TLS service.
    EXPECT_EQ(CxErrorDocument, gateway.GetAssignmentV1("alice").DocumentType);
    EXPECT_EQ(CxErrorDocument, gateway.GetAssignmentV3("alice", CxHardwareRecord(), "Staff", 0, 3, 0).DocumentType);
}

TEST(AssignmentRequests, https_fails_closed_without_a_trusted_matching_certificate)
{
    auto service = StartService(AliceScript, Transport::Https);
    Gateway untrusting(service->Url(), nullptr, "");
    EXPECT_EQ("*SSL*", request(untrusting, Operation::V3));
    const std::string withRole = request(untrusting, Operation::V3Role);
    EXPECT_NE(std::string::npos, withRole.find("certificate verify failed")) << withRole;
    EXPECT_TRUE(service->Requests().empty());

    // The certificate names localhost and 127.0.0.1, not 127.0.0.2.
    auto elsewhere = StartService(AliceScript, Transport::Https, "127.0.0.2");
    Gateway gateway(elsewhere->Url());
    EXPECT_EQ("*SSL*", request(gateway, Operation::V3));
    EXPECT_TRUE(elsewhere->Requests().empty());
}

// A CA file that cannot be read is the client's own fault: every request
// that goes over https fails at once, names the file and blames no server;
// requests to a server typed with http do not need it.
TEST(AssignmentRequests, an_unreadable_ca_file_is_named_and_blames_no_server)
{
    const std::string caFile = "/nonexistent/ca.pem";
    auto secure = StartService(AliceScript, Transport::Https);
    auto plain = StartService(AliceScript, Transport::Http);
    LogRecorder log;
    Gateway overHttps(secure->Url(), nullptr, caFile);
    Gateway overHttp(plain->Url(), nullptr, caFile);
    log.Clear();
    for (const Operation operation : AllOperations)
        EXPECT_EQ("*TLSSETUP*", request(overHttps, operation)) << nameOf(operation);
    EXPECT_EQ("*TLSSETUP*", request(overHttp, Operation::V3)) << "a password goes over https only";
    EXPECT_EQ(0, secure->Connections());
    EXPECT_EQ(0, plain->Connections());
    bool named = false;
    for (const std::string& line : log.Lines()) {
        named = named || line.find("certificate authority file " + caFile + " cannot be used") != std::string::npos;
        EXPECT_EQ(std::string::npos, line.find("ALERT")) << line;
    }
    EXPECT_TRUE(named);
    EXPECT_EQ("<document 0>", request(overHttp, Operation::V1));
    EXPECT_EQ("<document 1>", request(overHttp, Operation::V3Role));
}

// A lookup goes where the address says unless it carries a password or a
// token: those never go over plain http.
struct RouteCase
{
    const char* name;
    const char* script; // added to alice's one assignment
    Transport transport;
    CxAuthenticationRecord auth;
    std::string expected;
    const char* scheme; // of the request the service got; "" for none
};

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << c.name;
}

class LookupRoutes : public ::testing::TestWithParam<RouteCase>
{
};

TEST_P(LookupRoutes, follow_the_address_unless_the_request_carries_a_secret)
{
    const RouteCase& c = GetParam();
    auto service = StartService(std::string("assignment alice name=desk1 address=10.0.0.5\n") + c.script,
                                c.transport);
    Gateway gateway(service->Url());
    EXPECT_EQ(c.expected, outcome(gateway.GetAssignmentV3("alice", c.auth, CxHardwareRecord(), 0, 3, 0)));
    const std::vector<TestPeer::AllocationRequest> requests = service->Requests();
    if (!*c.scheme) {
        EXPECT_TRUE(requests.empty());
        return;
    }
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(c.scheme, requests[0].scheme);
    EXPECT_EQ("/client/query.asmx", requests[0].path);
}

CxAuthenticationRecord token(const std::string& text)
{
    CxAuthenticationRecord auth;
    auth.Token = text;
    return auth;
}

INSTANTIATE_TEST_SUITE_P(
    Gateway, LookupRoutes,
    ::testing::Values(
        RouteCase{"plain_http_without_credentials", "", Transport::Http, CxAuthenticationRecord(), "<document 1>",
                  "http"},
        RouteCase{"a_generation_2_server_on_plain_http_steps_down", "generations 1 2\n", Transport::Http,
                  CxAuthenticationRecord(), Down, "http"},
        RouteCase{"https_without_credentials", "", Transport::Https, CxAuthenticationRecord(), "<document 1>",
                  "https"},
        RouteCase{"a_password_never_goes_over_plain_http", "", Transport::Http, password("pw"), "*NOHTTPS*", ""},
        RouteCase{"a_token_never_goes_over_plain_http", "", Transport::Http, token("t0k"), "*NOHTTPS*", ""}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

const char* const RoleScript = "role bob Admins description=\" Administrators \" public=\" False \"\n"
                               "role bob Users public=\" 0 \"\n"
                               "role bob Guests public=false\n"
                               "role bob Others public=no\n"
                               "role bob Plain\n";

TEST(AssignmentRequests, role_lists_in_every_generation)
{
    auto service = StartService(RoleScript, Transport::Https);
    Gateway gateway(service->Url());
    const std::vector<std::pair<std::string, int>> expected = {
        {"Admins", 0}, {"Users", 0}, {"Guests", 1}, {"Others", 1}, {"Plain", 1}};
    auto check = [&](int documentType, const std::vector<CxRoleEntry>& roles, const char* generation) {
        EXPECT_EQ(CxRoleListDocument, documentType) << generation;
        ASSERT_EQ(expected.size(), roles.size()) << generation;
        for (size_t i = 0; i < roles.size(); ++i) {
            EXPECT_EQ(expected[i].first, roles[i].Name) << generation;
            EXPECT_EQ(expected[i].second, roles[i].IsPublic) << generation << " " << roles[i].Name;
        }
        EXPECT_EQ("Administrators", roles[0].Description);
    };
    const CxRedirectResult v1 = gateway.GetAssignmentV1("bob");
    check(v1.DocumentType, v1.Roles, "V1");
    EXPECT_TRUE(v1.RedirectName.empty());
    const CxRedirectResultV2 v2 = gateway.GetAssignmentV2("bob", 0, 3, 0);
    check(v2.DocumentType, v2.Roles, "V2");

    LogRecorder log;
    const CxRedirectResultV3 v3 = gateway.GetAssignmentV3("bob", CxAuthenticationRecord(), CxHardwareRecord(), 0, 3, 0);
    check(v3.DocumentType, v3.Roles, "V3");
    EXPECT_TRUE(v3.Assignments.empty());
    EXPECT_TRUE(log.Has("V3 Role list document received\n"));
    EXPECT_TRUE(log.Has("--> V3 Role: Admins (Administrators) [Public = 0]\n"));
    EXPECT_TRUE(log.Has("--> V3 Role: Others () [Public = 1]\n"));
}

// A nil entry of a list the service sends (here the roles) is passed over:
// the entries around it are read, and nothing is taken from it.
TEST(AssignmentRequests, nil_entries_of_a_list_are_passed_over)
{
    auto service = StartService(R"(on RequestRedirectL3 body <<END
<wsdovra:RequestRedirectL3Response><wsdovra:RequestRedirectL3Result>
<wsdovra:DocumentType>RoleDocument</wsdovra:DocumentType>
<wsdovra:Roles xsi:nil="true"/><wsdovra:Roles><wsdovra:Name>Admins</wsdovra:Name></wsdovra:Roles>
<wsdovra:Roles xsi:nil="true"/><wsdovra:Roles><wsdovra:Name>Users</wsdovra:Name></wsdovra:Roles><wsdovra:Fault/>
</wsdovra:RequestRedirectL3Result></wsdovra:RequestRedirectL3Response>
END
)");
    Gateway gateway(service->Url());
    const CxRedirectResultV3 result =
        gateway.GetAssignmentV3("bob", CxAuthenticationRecord(), CxHardwareRecord(), 0, 3, 0);
    EXPECT_EQ(CxRoleListDocument, result.DocumentType) << result.Error;
    ASSERT_EQ(2u, result.Roles.size());
    EXPECT_EQ("Admins", result.Roles[0].Name);
    EXPECT_EQ("Users", result.Roles[1].Name);

    // The same in the lists the older generations and the layout query read
    // entry by entry: a second-generation role list, a redirect's protocols,
    // the monitor layouts.
    service->SetScript(TestPeer::AllocationScript::Parse(R"(on RequestRedirectL2 user=carol body <<END
<wsdovra:RequestRedirectL2Response><wsdovra:RequestRedirectL2Result>
<wsdovra:DocumentType>RoleDocument</wsdovra:DocumentType>
<wsdovra:Roles xsi:nil="true"/><wsdovra:Roles><wsdovra:Name>Admins</wsdovra:Name></wsdovra:Roles>
<wsdovra:Roles xsi:nil="true"/><wsdovra:Roles><wsdovra:Name>Users</wsdovra:Name></wsdovra:Roles>
</wsdovra:RequestRedirectL2Result></wsdovra:RequestRedirectL2Response>
END
on RequestRedirectL2 body <<END
<wsdovra:RequestRedirectL2Response><wsdovra:RequestRedirectL2Result>
<wsdovra:DocumentType>RedirectDocument</wsdovra:DocumentType><wsdovra:RedirectName>desk1</wsdovra:RedirectName>
<wsdovra:RedirectAddress>10.0.0.5</wsdovra:RedirectAddress><wsdovra:Policy/>
<wsdovra:Protocols><wsdovra:ProtocolsList xsi:nil="true"/>
<wsdovra:ProtocolsList><wsdovra:ProtocolName>OstrelLumo</wsdovra:ProtocolName><wsdovra:ProtocolServicePort>42966</wsdovra:ProtocolServicePort></wsdovra:ProtocolsList>
<wsdovra:ProtocolsList xsi:nil="true"/></wsdovra:Protocols>
</wsdovra:RequestRedirectL2Result></wsdovra:RequestRedirectL2Response>
END
on RequestMonitorLayoutIDs body <<END
<tarnixapi:RequestMonitorLayoutIDsResponse><tarnixapi:RequestMonitorLayoutIDsResult>
<tarnixapi:MLOList xsi:nil="true"/><tarnixapi:MLOList><tarnixapi:Name>Wide</tarnixapi:Name><tarnixapi:IsDefault>1</tarnixapi:IsDefault></tarnixapi:MLOList>
</tarnixapi:RequestMonitorLayoutIDsResult></tarnixapi:RequestMonitorLayoutIDsResponse>
END
)"));
    const CxRedirectResultV2 roles = gateway.GetAssignmentV2("carol", 0, 3, 0);
    EXPECT_EQ(CxRoleListDocument, roles.DocumentType) << roles.Error;
    ASSERT_EQ(2u, roles.Roles.size());
    EXPECT_EQ("Admins", roles.Roles[0].Name);
    EXPECT_EQ("Users", roles.Roles[1].Name);

    const CxRedirectResultV2 redirect = gateway.GetAssignmentV2("bob", 0, 3, 0);
    EXPECT_EQ(CxRedirectDocument, redirect.DocumentType) << redirect.Error;
    ASSERT_EQ(1u, redirect.Protocols.size());
    EXPECT_EQ(3, redirect.Protocols[0].Protocol);
    EXPECT_EQ(42966, redirect.Protocols[0].Port);

    const std::vector<CxMonitorLayoutEntry> layouts = gateway.GetMonitorLayoutIDs(CxHardwareRecord());
    ASSERT_EQ(1u, layouts.size());
    EXPECT_EQ("Wide", layouts[0].name);
    EXPECT_EQ(1, layouts[0].isDefault);
}

TEST(AssignmentRequests, a_role_list_answering_a_request_with_role_is_unknown)
{
    const char* const roleAnswer = R"(on RequestRedirectByRoleL3 user=carol body <wsdovra:RequestRedirectByRoleL3Response/>
on RequestRedirectByRoleL3 body <<END
<wsdovra:RequestRedirectByRoleL3Response><wsdovra:RequestRedirectByRoleL3Result>
<wsdovra:DocumentType>RoleDocument</wsdovra:DocumentType>
<wsdovra:Roles><wsdovra:Name>Admins</wsdovra:Name></wsdovra:Roles><wsdovra:Fault/>
</wsdovra:RequestRedirectByRoleL3Result></wsdovra:RequestRedirectByRoleL3Response>
END
on RequestRedirectByRoleL body <<END
<wsdovra:RequestRedirectByRoleLResponse><wsdovra:RequestRedirectByRoleLResult>
<wsdovra:DocumentType>RoleDocument</wsdovra:DocumentType><wsdovra:RedirectPort>0</wsdovra:RedirectPort>
</wsdovra:RequestRedirectByRoleLResult></wsdovra:RequestRedirectByRoleLResponse>
END
)";
    auto service = StartService(std::string(RoleScript) + roleAnswer);
    Gateway gateway(service->Url());
    LogRecorder log;
    const CxRedirectResultV3 result = gateway.GetAssignmentV3("bob", CxHardwareRecord(), "Admins", 0, 3, 0);
    EXPECT_EQ(CxErrorDocument, result.DocumentType);
    EXPECT_EQ(Unk, result.Error);
    EXPECT_TRUE(result.Roles.empty());
    EXPECT_TRUE(log.Has("Warning: Unknown V3 document received [1].\n"));
    EXPECT_EQ(Unk, outcome(gateway.GetAssignmentV1("bob", "Admins")));

    // An answer that holds no document at all.
    EXPECT_EQ(Unk, outcome(gateway.GetAssignmentV3("carol", CxHardwareRecord(), "Admins", 0, 3, 0)));
}

TEST(AssignmentRequests, an_error_document_is_a_soft_error_with_the_service_text)
{
    auto service = StartService("user alice password=pw\n");
    Gateway gateway(service->Url());
    LogRecorder log;
    const CxRedirectResultV2 v2 = gateway.GetAssignmentV2("nobody", 0, 3, 0);
    EXPECT_EQ(CxErrorDocument, v2.DocumentType);
    EXPECT_EQ("Unknown user: nobody", v2.Error);
    const std::string server = service->Url();
    EXPECT_EQ((std::vector<std::string>{"Calling GetAssignmentV2() for UID = nobody\n",
                                        "ALERT: The Tarnix Server located at " + server + " may be misconfigured\n",
                                        "wsdovra__RequestRedirectL2() returns a soft error: Unknown user: nobody\n"}),
              log.Lines());
    EXPECT_EQ("No resource is assigned to alice", outcome(gateway.GetAssignmentV1("alice")));
}

TEST(AssignmentRequests, generation_1_redirect_with_port_and_generation_1_policy)
{
    auto service = StartService(R"(assignment alice name=" desk1 " address="10.0.0.5 " hostname=desk1.lab port=3389
policy <Policy O="1"><Sound V="1" O="0"/><VideoQuality>80</VideoQuality><Display FS="0" X="1024" Y="768" Depth="16" Stretch="1" O="1"/></Policy>
)");
    Gateway gateway(service->Url());
    LogRecorder log;
    const CxRedirectResult result = gateway.GetAssignmentV1("alice");
    ASSERT_EQ(CxRedirectDocument, result.DocumentType) << result.Error;
    EXPECT_EQ("desk1", result.RedirectName);
    EXPECT_EQ("10.0.0.5", result.RedirectAddress);
    EXPECT_EQ("desk1.lab", result.RedirectHostname);
    EXPECT_EQ(3389, result.RedirectPort);
    EXPECT_EQ(1, result.Settings.Mute);
    EXPECT_EQ(0, result.Settings.SoundOverride);
    EXPECT_EQ(65, result.Settings.ImageQuality); // generation 1 takes no VideoQuality
    EXPECT_EQ(1024, result.Settings.Width);
    EXPECT_EQ(16, result.Settings.ColorDepth);
    EXPECT_TRUE(log.Has("V1 Redirect received\n"));
    EXPECT_TRUE(log.Has("** N: desk1, H: desk1.lab, IP: 10.0.0.5\n"));
}

TEST(AssignmentRequests, generation_2_redirect_lists_its_protocols)
{
    auto service = StartService("role alice Staff\n"
                                "assignment alice role=Staff name=desk1 address=10.0.0.5 "
                                "protocols=OstrelLumo:42966:5.4,MsRdp:3389\n");
    Gateway gateway(service->Url());
    LogRecorder log;
    const CxRedirectResultV2 result = gateway.GetAssignmentV2("alice", "Staff", 0, 3, 0);
    ASSERT_EQ(CxRedirectDocument, result.DocumentType) << result.Error;
    ASSERT_EQ(2u, result.Protocols.size());
    EXPECT_EQ(3, result.Protocols[0].Protocol);
    EXPECT_EQ(42966, result.Protocols[0].Port);
    EXPECT_EQ("", result.Protocols[0].Version);
    EXPECT_EQ(1, result.Protocols[1].Protocol);
    EXPECT_EQ(3389, result.Protocols[1].Port);
    EXPECT_TRUE(result.Settings.ImageQualityMutable == false);
    EXPECT_FALSE(log.Has("V2 Redirect received\n")); // the request with role logs no redirect
}

const char* const AssignmentScript = R"(user alice password=pw
assignment alice name=" desk1 " address=10.0.0.5 hostname=desk1.lab friendly=" Desk 1 " protocols=OstrelLumo:42966:5.4,MsRdp:3389 offset=10,20 size=1280,1024 usballowed=true usbdefault=true commonpolicydefault=true dynamic=a=1 dynamic=" b = 2" assignmentrole=" Staff "
policy <Policy O="1"><Compression V="0" O="0"/><VideoQuality></VideoQuality><ErrorTimeout>30000</ErrorTimeout><TimersGroupOverride>0</TimersGroupOverride></Policy>
assignment alice name=desk2 address=10.0.0.6 hostname=desk2.lab friendly=Two errorcode=7 fault="In maintenance" protocols=MsRdp:3389 size=800,600
policy <Policy O="1"><Compression V="0" O="0"/></Policy>
assignment alice name=desk3 friendly=Three
assignment alice name=desk4 address=10.0.0.8 errorcode=0 fault="Just a note"
)";

TEST(AssignmentRequests, generation_3_assignment_list_with_usable_and_failed_assignments)
{
    auto service = StartService(AssignmentScript, Transport::Https);
    Gateway gateway(service->Url());
    LogRecorder log;
    const CxRedirectResultV3 result =
        gateway.GetAssignmentV3("alice", password("pw"), CxHardwareRecord(), 0, 3, 0);
    ASSERT_EQ(CxRedirectDocument, result.DocumentType) << result.Error;
    ASSERT_EQ(4u, result.Assignments.size());

    const CxAssignment& usable = result.Assignments[0];
    EXPECT_EQ("desk1", usable.m_Name);
    EXPECT_EQ("10.0.0.5", usable.m_Address);
    EXPECT_EQ("desk1.lab", usable.m_Hostname);
    EXPECT_EQ("Desk 1", usable.m_FriendlyName);
    EXPECT_EQ(" Staff ", usable.m_AssignmentRole); // as received
    EXPECT_EQ(CxAssignmentState::Disconnected, usable.m_State);
    EXPECT_EQ(10, usable.m_OffsetX);
    EXPECT_EQ(20, usable.m_OffsetY);
    EXPECT_EQ(1280, usable.m_Width);
    EXPECT_EQ(1024, usable.m_Height);
    EXPECT_EQ(10, usable.m_SessionSettings.OffsetX);
    EXPECT_EQ(20, usable.m_SessionSettings.OffsetY);
    EXPECT_EQ(0, usable.m_SessionSettings.Compression);
    EXPECT_EQ(0, usable.m_SessionSettings.CompressionOverride);
    EXPECT_EQ(-1, usable.m_SessionSettings.ImageQuality);
    EXPECT_TRUE(usable.m_SessionSettings.ImageQualityMutable);
    EXPECT_EQ(30000, usable.m_SessionSettings.LumoErrorTimeout);
    EXPECT_EQ(0, usable.m_SessionSettings.TimersGroupOverride);
    EXPECT_EQ((std::vector<std::string>{"a=1", " b = 2"}), usable.m_DynamicPolicy);
    ASSERT_EQ(2u, usable.m_Protocols.size());
    EXPECT_EQ(3, usable.m_Protocols[0].Code);
    EXPECT_EQ("", usable.m_Protocols[0].Version);
    EXPECT_FALSE(usable.m_IsUsbActive); // IsUsbAllowed is the assignment manager's to judge
    EXPECT_TRUE(usable.m_IsUsbDefault);
    EXPECT_TRUE(usable.m_IsCommonPolicyDefault);
    EXPECT_EQ(-1, usable.m_UsbActiveSession);
    EXPECT_EQ(0, usable.m_ErrorCode);
    EXPECT_EQ(0, usable.m_Fault);

    const CxAssignment& failed = result.Assignments[1];
    EXPECT_EQ(CxAssignmentState::Unavailable, failed.m_State);
    EXPECT_EQ(7, failed.m_ErrorCode);
    EXPECT_EQ(1, failed.m_Fault);
    EXPECT_EQ("desk2", failed.m_Name);
    EXPECT_EQ("10.0.0.6", failed.m_Address);
    EXPECT_EQ("Two", failed.m_FriendlyName);
    EXPECT_TRUE(failed.m_Protocols.empty());
    EXPECT_EQ(0, failed.m_Width);
    EXPECT_EQ(1, failed.m_SessionSettings.Compression); // no policy taken

    const CxAssignment& noAddress = result.Assignments[2];
    EXPECT_EQ(CxAssignmentState::Unavailable, noAddress.m_State);
    EXPECT_EQ(0, noAddress.m_ErrorCode);
    EXPECT_EQ("desk3", noAddress.m_Name);
    EXPECT_EQ("Three", noAddress.m_FriendlyName);

    const CxAssignment& noted = result.Assignments[3];
    EXPECT_EQ(CxAssignmentState::Disconnected, noted.m_State);
    EXPECT_EQ(1, noted.m_Fault);

    EXPECT_TRUE(log.Has("--- Dynamic Policy 1:  b = 2\n"));
    EXPECT_TRUE(log.Has("** N: desk2, H: desk2.lab, IP: 10.0.0.6\n"));
    EXPECT_TRUE(log.Has("** State: 4, ErrorCode: 7, Fault: 1\n"));
}

TEST(AssignmentRequests, generation_3_empty_assignment_list_and_wrong_password)
{
    auto service = StartService("user alice password=pw\n", Transport::Https);
    Gateway gateway(service->Url());
    LogRecorder log;
    const CxRedirectResultV3 empty = gateway.GetAssignmentV3("alice", password("pw"), CxHardwareRecord(), 0, 3, 0);
    EXPECT_EQ(CxRedirectDocument, empty.DocumentType);
    EXPECT_TRUE(empty.Assignments.empty());
    EXPECT_EQ((std::vector<std::string>{"Calling GetAssignmentV3() for UID = alice\n", "V3 Redirect received\n"}),
              log.Lines());

    EXPECT_EQ("Invalid credentials", outcome(gateway.GetAssignmentV3("alice", password("no"), CxHardwareRecord(), 0, 3, 0)));
}

struct ProtocolCase
{
    int protocol;
    int available;
    const char* expected; // the SessionProtocol items, in order
};

TEST(AssignmentRequests, generation_3_requests_as_sent)
{
    auto service = StartService("user alice password=pw\nrole alice Staff\n", Transport::Https);
    Gateway gateway(service->Url());
    CxHardwareRecord hardware;
    hardware.OperatingSystem = "Linux ";
    hardware.SerialNumber = "SN-1";
    hardware.NetworkAddresses = {"10.0.0.2", "10.0.0.3"};
    hardware.ResourceGroups = {"a", "b"};
    CxAuthenticationRecord auth = password("pw");
    auth.Mode = 2;

    const ProtocolCase cases[] = {
        {0, 3, "<wsdovra:SessionProtocol>OstrelLumo</wsdovra:SessionProtocol>"
               "<wsdovra:SessionProtocol>MsRdp</wsdovra:SessionProtocol>"},
        {1, 3, "<wsdovra:SessionProtocol>MsRdp</wsdovra:SessionProtocol>"},
        {3, 0, "<wsdovra:SessionProtocol>OstrelLumo</wsdovra:SessionProtocol>"},
        {2, 3, ""},
        {0, 0, ""},
    };
    for (const ProtocolCase& c : cases) {
        service->SetScript(TestPeer::AllocationScript::Parse("user alice password=pw\n"));
        gateway.GetAssignmentV3("alice", auth, hardware, c.protocol, c.available, 1);
        const std::string body = RequestBody(*service, "RequestRedirectL3");
        const std::string expected = *c.expected
            ? std::string("<wsdovra:ProtocolsSupported>") + c.expected + "</wsdovra:ProtocolsSupported>"
            : std::string("<wsdovra:ProtocolsSupported></wsdovra:ProtocolsSupported>");
        const bool selfClosed = !*c.expected && body.find("<wsdovra:ProtocolsSupported/>") != std::string::npos;
        EXPECT_TRUE(selfClosed || body.find(expected) != std::string::npos)
            << c.protocol << "/" << c.available << "\n" << body;
    }

    const std::string body = RequestBody(*service, "RequestRedirectL3");
    EXPECT_NE(std::string::npos, body.find("<wsdovra:Uid>alice</wsdovra:Uid><wsdovra:Auth><wsdovra:Password>pw"))
        << body;
    EXPECT_EQ(1, Count(body, "<wsdovra:Uid>")); // none inside Auth
    EXPECT_NE(std::string::npos, body.find("<wsdovra:Mode>Password</wsdovra:Mode>"));
    EXPECT_EQ(1, Count(body, "<wsdovra:Token"));
    EXPECT_NE(std::string::npos, body.find("<wsdovra:LCID>1033</wsdovra:LCID><wsdovra:QueryFlags>1</wsdovra:QueryFlags>"));
    EXPECT_NE(std::string::npos, body.find("<wsdovra:Agent>3.2.0.0</wsdovra:Agent>"));
    EXPECT_NE(std::string::npos, body.find("<wsdovra:ResourceGroups><wsdovra:string>a;</wsdovra:string>"
                                           "<wsdovra:string>b;</wsdovra:string></wsdovra:ResourceGroups>"))
        << body;
    EXPECT_NE(std::string::npos, body.find("<wsdovra:SerialNumber>SN-1</wsdovra:SerialNumber>"));
    EXPECT_EQ(1, Count(body, "<wsdovra:TimeZone>"));
    EXPECT_EQ(1, Count(body, "<wsdovra:StandardDate>"));

    auth.Mode = 1;
    hardware.ResourceGroups.clear();
    service->SetScript(TestPeer::AllocationScript::Parse("user alice password=pw\nrole alice Staff\n"));
    gateway.GetAssignmentV3("alice", auth, hardware, 0, 3, 0);
    gateway.GetAssignmentV3("alice", hardware, "Staff", 0, 3, 5);
    const std::vector<TestPeer::AllocationRequest> requests = service->Requests();
    const std::string kerberos = requests[requests.size() - 2].Body();
    EXPECT_NE(std::string::npos, kerberos.find("<wsdovra:Mode>Kerberos</wsdovra:Mode>"));
    EXPECT_TRUE(kerberos.find("<wsdovra:ResourceGroups/>") != std::string::npos
                || kerberos.find("<wsdovra:ResourceGroups></wsdovra:ResourceGroups>") != std::string::npos)
        << kerberos;
    const std::string byRole = requests.back().Body();
    EXPECT_EQ("RequestRedirectByRoleL3", requests.back().operation);
    EXPECT_EQ("Staff", requests.back().role.value_or(""));
    EXPECT_EQ(std::string::npos, byRole.find("Auth"));
    EXPECT_EQ(std::string::npos, byRole.find("QueryFlags"));
}

// A gateway that is destroyed ends its call at once; one that is only
// disabled (replaced while a caller shares it) lets the call finish and drops
// its answer. Either way the request was sent.
TEST(AssignmentRequests, a_gateway_destroyed_or_disabled_during_a_call_answers_abort)
{
    auto service = StartService(std::string(AliceScript) + "layout * Office\non * delay 1000\n", Transport::Https);
    const std::string server = service->Url();
    LogRecorder log;

    CxCommunication* gateway =
        CxCommunicationSingleton::Create(server, "3.2.0.0", 1033, 1, nullptr, Certificate().CertificatePem());
    auto lookup = std::async(std::launch::async, [gateway] {
        return gateway->GetAssignmentV3("alice", password("pw"), CxHardwareRecord(), 0, 3, 0);
    });
    ASSERT_TRUE(service->WaitForRequests(1, std::chrono::seconds(30)));
    log.Clear();
    CxCommunicationSingleton::Destroy(); // ends the call
    const CxRedirectResultV3 result = lookup.get();
    EXPECT_EQ(CxErrorDocument, result.DocumentType);
    EXPECT_EQ("*!ab0rt*", result.Error);
    EXPECT_TRUE(result.Assignments.empty());
    EXPECT_TRUE(log.Lines().empty()); // nothing after the call line

    CxCommunicationSingleton::Create(server, "3.2.0.0", 1033, 1, nullptr, Certificate().CertificatePem());
    std::shared_ptr<CxCommunication> shared = CxCommunicationSingleton::Current();
    auto layouts = std::async(std::launch::async, [shared] { return shared->GetMonitorLayoutIDs(CxHardwareRecord()); });
    ASSERT_TRUE(service->WaitForRequests(2, std::chrono::seconds(30)));
    CxCommunicationSingleton::Destroy(); // disables the gateway the call shares
    const std::vector<CxMonitorLayoutEntry> entries = layouts.get();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("***ERROR***", entries[0].name);
    EXPECT_EQ("RequestMonitorLayoutIDs", service->Requests()[1].operation); // sent all the same
    EXPECT_TRUE(log.Has("ERROR: v=0, n=0\n")) << "answered, then dropped";
    shared.reset();
}

// A call whose caller keeps no share of the gateway may outlive it: the
// gateway's end ends the call (here while it connects) and does not wait
// for it, and the call, which returns after the gateway is gone, touches
// nothing of it (the sanitizer build sees any such touch).
TEST(AssignmentRequests, a_call_that_outlives_its_gateway_touches_nothing_of_it)
{
    UnansweredPort port;
    auto gateway = std::make_unique<Gateway>("127.0.0.1:" + std::to_string(port.Port()));
    CxCommunication* plain = gateway.get();
    auto lookup = std::async(std::launch::async, [plain] { return request(*plain, Operation::V1); });
    for (int i = 0; i < 3000 && !port.HasWaitingConnect(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(port.HasWaitingConnect()) << "the call connects";
    gateway.reset(); // shuts the call's socket and does not wait for the call
    port.Close();    // a connect still waiting is refused
    EXPECT_EQ("*!ab0rt*", lookup.get());
}

// Runs request on its own thread inside the canceller's scope, as a request
// worker does.
std::future<std::string> cancellable(SoapCallGroup& canceller, CxCommunication& gateway, Operation operation)
{
    return std::async(std::launch::async, [&canceller, &gateway, operation] {
        SoapCallGroup::Scope scope(canceller);
        return request(gateway, operation);
    });
}

bool readyWithin(std::future<std::string>& result, int milliseconds)
{
    return result.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
}

// How long a call may take before the test calls it stuck: only one that waits for what the
// service holds (for ever) takes that long.
const int StuckMs = 60000;

TEST(AssignmentRequests, a_cancel_ends_a_request_the_service_holds_at_once)
{
    for (const Transport transport : {Transport::Http, Transport::Https}) {
        auto service = StartService(std::string(AliceScript) + "on * hold\n", transport);
        Gateway gateway(service->Url());
        // (The request with credentials reaches only an https service.)
        const Operation last = transport == Transport::Https ? Operation::V3 : Operation::V3Role;
        for (const Operation operation : {Operation::V1, last}) {
            const size_t before = service->Requests().size();
            SoapCallGroup canceller;
            auto result = cancellable(canceller, gateway, operation);
            ASSERT_TRUE(service->WaitForRequests(before + 1, std::chrono::seconds(30)));
            canceller.Abort();
            ASSERT_TRUE(readyWithin(result, StuckMs)) << nameOf(operation);
            EXPECT_EQ("*!ab0rt*", result.get()) << nameOf(operation);
        }
    }

    // A request cancelled before it is sent never connects.
    auto service = StartService(AliceScript, Transport::Https);
    Gateway gateway(service->Url());
    SoapCallGroup canceller;
    canceller.Abort();
    auto result = cancellable(canceller, gateway, Operation::V3);
    ASSERT_TRUE(readyWithin(result, StuckMs));
    EXPECT_EQ("*!ab0rt*", result.get());
    EXPECT_EQ(0, service->Connections());
}

// A name server on loopback for a child process's own resolver, serving one
// name at a time: it answers the first `answered` queries of each type for
// that name (A: each of its addresses, in order; no IPv6 address) and holds
// every later one, and takes every query for another name without an answer
// (the resolver would wait minutes for it). Serves on a thread of its own
// until the process ends.
class HeldNameServer
{
public:
    explicit HeldNameServer(int socket) : m_socket(socket)
    {
        std::thread([this] { serve(); }).detach();
    }
    void Serve(const std::string& name, int answered, const std::vector<std::string>& addresses = {"127.0.0.1"})
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_name = name;
        m_answered = answered;
        m_addresses = addresses;
        m_answeredOfType.clear();
        m_held.clear();
        m_queries = 0;
    }
    // Queries of the served name held, and how many resolvers (one per
    // look-up) sent them.
    int Held() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_held.size());
    }
    int HeldLookups() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> ports;
        for (const Query& q : m_held) {
            const int port = reinterpret_cast<const sockaddr_in&>(q.from).sin_port;
            if (std::find(ports.begin(), ports.end(), port) == ports.end())
                ports.push_back(port);
        }
        return static_cast<int>(ports.size());
    }
    int Queries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queries;
    }
    // Every query ever received for name, served or not.
    int QueriesFor(const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_queriesByName.find(name);
        return found == m_queriesByName.end() ? 0 : found->second;
    }
    // Answers the queries held for the served name.
    void AnswerHeld()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Query& q : m_held)
            answer(q);
        m_held.clear();
    }

private:
    struct Query
    {
        std::vector<unsigned char> question; // the header and the question
        int type = 0;
        sockaddr_storage from{};
        socklen_t fromLength = 0;
    };

    void serve()
    {
        for (;;) {
            unsigned char bytes[512];
            Query q;
            q.fromLength = sizeof q.from;
            const ssize_t n =
                ::recvfrom(m_socket, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&q.from), &q.fromLength);
            // The header, then the question's name (its labels), type and class.
            std::string name;
            size_t end = 12;
            while (n > 0 && end < static_cast<size_t>(n) && bytes[end] != 0 && end + 1 + bytes[end] < static_cast<size_t>(n)) {
                name += (name.empty() ? "" : ".") + std::string(reinterpret_cast<char*>(bytes) + end + 1, bytes[end]);
                end += bytes[end] + 1u;
            }
            end += 5;
            if (n < 12 || end > static_cast<size_t>(n))
                continue;
            q.question.assign(bytes, bytes + end);
            q.type = bytes[end - 4] << 8 | bytes[end - 3];
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_queriesByName[name];
            if (strcasecmp(name.c_str(), m_name.c_str()) != 0)
                continue; // an earlier case's look-up, asking again
            ++m_queries;
            if (m_answeredOfType[q.type]++ < m_answered)
                answer(q);
            else
                m_held.push_back(q);
        }
    }

    // Holding the mutex.
    void answer(const Query& q) const
    {
        std::vector<unsigned char> reply = q.question;
        const size_t records = q.type == 1 ? m_addresses.size() : 0; // A: the name's addresses, not to be kept
        reply[2] = 0x81, reply[3] = 0x80; // an answer, recursion available, no error
        reply[6] = 0, reply[7] = static_cast<unsigned char>(records);
        reply[8] = reply[9] = reply[10] = reply[11] = 0;
        for (size_t i = 0; i < records; ++i) {
            unsigned char address[4] = {};
            inet_pton(AF_INET, m_addresses[i].c_str(), address);
            reply.insert(reply.end(), {0xc0, 0x0c, 0, 1, 0, 1, 0, 0, 0, 0, 0, 4});
            reply.insert(reply.end(), address, address + 4);
        }
        ::sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&q.from), q.fromLength);
    }

    const int m_socket;
    mutable std::mutex m_mutex;
    std::string m_name;
    int m_answered = 0;
    std::vector<std::string> m_addresses;
    std::map<int, int> m_answeredOfType;
    std::vector<Query> m_held;
    int m_queries = 0;
    std::map<std::string, int> m_queriesByName;
};

// The resolver of this process (a child of the test) asks a HeldNameServer
// of its own: in a mount namespace of its own, it reads a resolv.conf naming
// that name server and a hosts file without names. The name server takes the
// first address 127.83.41.x whose port 53 is free (another test program may
// run one beside it). Null where no namespace or no name server port can be
// had here, the reason on standard error.
HeldNameServer* ownResolver()
{
    const int nameServer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    bool bound = false;
    for (unsigned host = 1; host < 255 && nameServer >= 0 && !bound; ++host) {
        address.sin_addr.s_addr = htonl(0x7f532900u | host); // 127.83.41.host
        bound = ::bind(nameServer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    if (!bound) {
        fprintf(stderr, "no name server port of the test's own: %s\n", strerror(errno));
        return nullptr;
    }
    char server[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address.sin_addr, server, sizeof server);
    char base[] = "/tmp/morvik-resolver-XXXXXX";
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !::mkdtemp(base)) {
        fprintf(stderr, "no private mount namespace: %s\n", strerror(errno));
        return nullptr;
    }
    const std::string conf = std::string(base) + "/resolv.conf";
    const std::string hosts = std::string(base) + "/hosts";
    FILE* file = fopen(conf.c_str(), "w");
    FILE* noHosts = fopen(hosts.c_str(), "w");
    if (!file || !noHosts)
        return nullptr;
    fprintf(file, "nameserver %s\noptions timeout:30 attempts:5\n", server);
    fclose(file);
    fclose(noHosts);
    if (::mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
        fprintf(stderr, "no resolver files of the test's own: %s\n", strerror(errno));
        return nullptr;
    }
    // The mounts hold the files; nothing of them is left behind.
    ::unlink(conf.c_str());
    ::unlink(hosts.c_str());
    ::rmdir(base);
    return new HeldNameServer(nameServer); // lives with the process
}

// Runs cases in a child process whose resolver asks a HeldNameServer: its
// exit status (0: each case went as expected; 1: one did not, on standard
// error; 3: no resolver of the test's own here, the reason on standard
// error), or -1 when the child could not be made or was killed.
int casesWithOwnResolver(int (*cases)(HeldNameServer&))
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        HeldNameServer* const names = ownResolver();
        ::_exit(names ? cases(*names) : 3);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Polls until ready() holds, for at most 30 s (a bound that only ends a
// would-be hang); whether it held.
template <typename Ready>
bool eventually(Ready ready)
{
    for (int tries = 0; tries < 3000; ++tries) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ready();
}

// A request to a service by its name, in a child process whose resolver asks
// a HeldNameServer.
struct NameCase
{
    const char* name;
    const char* host;   // in the address the request goes to
    Transport transport;
    int answered;       // queries of each type the name server answers
    bool abort;         // cancelled once it waits: for the name server or for the held request
    const char* expected;
};

const NameCase NameCases[] = {
    // Its own look-up waits for the name server.
    {"cancelled_during_the_look_up", "first.name.test", Transport::Http, 0, true, "*!ab0rt*"},
    // After the look-up nothing asks the name server again: the service has
    // the request, whose cancel ends it.
    {"cancelled_after_the_look_up", "second.name.test", Transport::Http, 1, true, "*!ab0rt*"},
    // TLS checks the name, not the address the name was looked up to.
    {"https_to_a_name_the_certificate_carries", "localhost", Transport::Https, 1, false, "<document 0>"},
    {"https_to_a_name_the_certificate_lacks", "elsewhere.name.test", Transport::Https, 1, false, "*SSL*"},
};

int requestsByName(HeldNameServer& names)
{
    int failed = 0;
    for (const NameCase& c : NameCases) {
        names.Serve(c.host, c.answered);
        auto service = StartService(std::string(AliceScript) + (c.abort ? "on * hold\n" : ""), c.transport);
        Gateway gateway((c.transport == Transport::Https ? "https://" : "http://") + std::string(c.host) + ":" +
                        std::to_string(service->Port()));
        SoapCallGroup canceller;
        auto result = cancellable(canceller, gateway, c.transport == Transport::Https ? Operation::V3 : Operation::V1);
        if (c.abort) {
            // (A request still under way is left to the end of the process.)
            if (!eventually([&] { return names.Held() > 0 || service->HeldRequests() > 0; })) {
                fprintf(stderr, "%s: the request never waited\n", c.name);
                ::_exit(1);
            }
            canceller.Abort();
        }
        if (!readyWithin(result, 20000)) {
            fprintf(stderr, "%s: the request still waits for the resolver (%d queries, %d held)\n", c.name,
                    names.Queries(), names.Held());
            ::_exit(1);
        }
        const std::string answer = result.get();
        if (answer != c.expected) {
            fprintf(stderr, "%s: the request answered %s, not %s\n", c.name, answer.c_str(), c.expected);
            failed = 1;
        }
        if (c.answered > 0 && names.Held() != 0) {
            fprintf(stderr, "%s: the name was looked up again (%d queries)\n", c.name, names.Queries());
            failed = 1;
        }
    }
    return failed;
}

// The name's first address (in the resolver's order) refuses, its second
// answers no connect: the call connects to the second, where its cancel
// reaches it.
int cancelDuringTheConnectToASecondAddress(HeldNameServer& names)
{
    const char* const name = "two.name.test";
    names.Serve(name, 100, {"127.0.0.2", "127.0.0.1"});
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<std::string> order;
    for (const addrinfo* a = getaddrinfo(name, nullptr, &hints, &found) == 0 ? found : nullptr; a; a = a->ai_next) {
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, text, sizeof text);
        order.emplace_back(text);
    }
    if (found)
        freeaddrinfo(found);
    if (order.size() != 2) {
        fprintf(stderr, "the resolver gave %zu addresses for %s, not 2\n", order.size(), name);
        return 1;
    }
    UnansweredPort unanswered(order[1]); // order[0] has nothing at that port: it refuses
    Gateway gateway("http://" + std::string(name) + ":" + std::to_string(unanswered.Port()));
    SoapCallGroup canceller;
    auto result = cancellable(canceller, gateway, Operation::V1);
    if (!eventually([&] { return unanswered.HasWaitingConnect(); })) {
        fprintf(stderr, "the call never connected to %s\n", order[1].c_str());
        ::_exit(1);
    }
    canceller.Abort();
    if (!readyWithin(result, 20000)) {
        fprintf(stderr, "the cancelled call still waits for its connect to %s\n", order[1].c_str());
        ::_exit(1);
    }
    const std::string answer = result.get();
    if (answer != "*!ab0rt*") {
        fprintf(stderr, "the cancelled call answered %s\n", answer.c_str());
        return 1;
    }
    return 0;
}

// Whether the thread tid of this process waits in the kernel for a futex (a
// mutex or a condition).
bool waitsForAFutex(pid_t tid)
{
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long call = -1;
    return file >> call && call == SYS_futex;
}

// Four look-ups that the name server holds take every look-up thread of the
// process: a fifth call waits for one, where its cancel reaches it, and looks
// nothing up; once the held ones are answered, calls look names up again.
int fourLookupsAtOnce(HeldNameServer& names)
{
    RefusingPort port; // where the names lead
    const std::string at = ":" + std::to_string(port.Port());
    names.Serve("held.name.test", 0);
    Gateway held("http://held.name.test" + at);
    SoapCallGroup heldCanceller;
    std::vector<std::future<std::string>> heldCalls;
    for (int i = 0; i < 4; ++i)
        heldCalls.push_back(cancellable(heldCanceller, held, Operation::V1));
    if (!eventually([&] { return names.HeldLookups() == 4; })) {
        fprintf(stderr, "%d look-ups held, not 4\n", names.HeldLookups());
        ::_exit(1);
    }

    Gateway fifth("http://fifth.name.test" + at);
    SoapCallGroup fifthCanceller;
    std::atomic<pid_t> fifthThread{0};
    auto fifthCall = std::async(std::launch::async, [&] {
        fifthThread = static_cast<pid_t>(::syscall(SYS_gettid));
        SoapCallGroup::Scope scope(fifthCanceller);
        return request(fifth, Operation::V1);
    });
    if (!eventually([&] { return fifthThread != 0 && waitsForAFutex(fifthThread); })) {
        fprintf(stderr, "the fifth call never waited\n");
        ::_exit(1);
    }
    fifthCanceller.Abort();
    if (!readyWithin(fifthCall, 20000)) {
        fprintf(stderr, "the cancelled fifth call still waits\n");
        ::_exit(1);
    }
    int failed = 0;
    const std::string fifthAnswer = fifthCall.get();
    if (fifthAnswer != "*!ab0rt*") {
        fprintf(stderr, "the cancelled fifth call answered %s\n", fifthAnswer.c_str());
        failed = 1;
    }

    heldCanceller.Abort();
    for (std::future<std::string>& call : heldCalls) {
        if (!readyWithin(call, 20000)) {
            fprintf(stderr, "a cancelled call still waits for the name server\n");
            ::_exit(1);
        }
        call.get();
    }
    names.AnswerHeld(); // their threads end
    names.Serve("after.name.test", 1);
    Gateway after("http://after.name.test" + at);
    const std::string afterAnswer = request(after, Operation::V1);
    if (afterAnswer != "*CONN*") {
        fprintf(stderr, "the call after the held look-ups answered %s\n", afterAnswer.c_str());
        failed = 1;
    }
    if (names.QueriesFor("fifth.name.test") != 0) {
        fprintf(stderr, "the fifth call looked its name up\n");
        failed = 1;
    }
    return failed;
}

// Requests to services by their names, each set in a child process whose
// resolver asks a name server of the test's own. Skipped where no namespace
// or port 53 can be had.
struct ResolverCase
{
    const char* name;
    int (*cases)(HeldNameServer&);
};

void PrintTo(const ResolverCase& c, std::ostream* out)
{
    *out << c.name;
}

class ByName : public ::testing::TestWithParam<ResolverCase>
{
};

TEST_P(ByName, with_a_name_server_of_the_tests_own)
{
    const int status = casesWithOwnResolver(GetParam().cases);
    if (status == 3)
        GTEST_SKIP() << "no resolver of the test's own here (a mount namespace and port 53 are needed)";
    EXPECT_EQ(0, status) << "what went otherwise is on standard error";
}

INSTANTIATE_TEST_SUITE_P(
    AssignmentRequests, ByName,
    ::testing::Values(
        // A cancel ends the request during its look-up and after it (the name
        // is looked up once, where a cancel reaches it, and the connection
        // goes to the address found), and TLS checks the certificate for the
        // name.
        ResolverCase{"a_request_by_name_looks_it_up_once_where_a_cancel_reaches_it", requestsByName},
        ResolverCase{"a_cancel_reaches_the_connect_to_the_second_address_of_a_name",
                     cancelDuringTheConnectToASecondAddress},
        ResolverCase{"a_call_that_finds_four_lookups_under_way_waits_for_one_where_a_cancel_reaches_it",
                     fourLookupsAtOnce}),
    [](const ::testing::TestParamInfo<ResolverCase>& info) { return std::string(info.param.name); });

TEST(AssignmentRequests, a_lookup_the_service_holds_keeps_neither_a_management_call_nor_a_new_gateway_waiting)
{
    auto service =
        StartService(std::string(AliceScript) + "layout * Office\non RequestRedirectL3 hold\n",
                     Transport::Https);
    CxCommunicationSingleton::Create(service->Url(), "3.2.0.0", 1033, 1, nullptr, Certificate().CertificatePem());
    std::shared_ptr<CxCommunication> shared = CxCommunicationSingleton::Current();
    SoapCallGroup canceller;
    auto lookup = cancellable(canceller, *shared, Operation::V3);
    ASSERT_TRUE(service->WaitForRequests(1, std::chrono::seconds(30)));

    // Both return while the service holds the lookup; it lets go only when they are stuck.
    auto calls = std::async(std::launch::async, [&] {
        std::vector<CxMonitorLayoutEntry> layouts =
            CxCommunicationSingleton::GetInstance()->GetMonitorLayoutIDs(CxHardwareRecord());
        CxCommunicationSingleton::Create(service->Url(), "3.2.0.0", 1033, 1, nullptr,
                                         Certificate().CertificatePem());
        return layouts;
    });
    const bool returned =
        calls.wait_for(std::chrono::milliseconds(StuckMs)) == std::future_status::ready;
    if (!returned)
        service->ReleaseHeld();
    const std::vector<CxMonitorLayoutEntry> layouts = calls.get();
    ASSERT_TRUE(returned) << "a management call or the new gateway waited for the held lookup";
    ASSERT_EQ(1u, layouts.size());
    EXPECT_EQ("Office", layouts[0].name);
    EXPECT_FALSE(readyWithin(lookup, 0)) << "the lookup still runs on the gateway it shares";

    shared.reset();
    service->ReleaseHeld();
    EXPECT_EQ("*!ab0rt*", lookup.get()) << "the replaced gateway drops its answer";
    CxCommunicationSingleton::Destroy();
}

TEST(AssignmentRequests, the_singleton_keeps_its_parameters_for_a_new_gateway)
{
    auto service = StartService(AliceScript, Transport::Https);
    const std::string typed = "HTTPS://127.0.0.1:" + std::to_string(service->Port()) + "/Somewhere";
    CxCommunication* first =
        CxCommunicationSingleton::Create(typed, "3.2.0.0", 1033, 1, nullptr, Certificate().CertificatePem());
    EXPECT_EQ(first, CxCommunicationSingleton::GetInstance());
    EXPECT_EQ(typed, CxCommunicationSingleton::GetUrl());
    CxCommunicationSingleton::Destroy();

    // Made again from the stored address and CA file.
    CxCommunication* again = CxCommunicationSingleton::GetInstance();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ("<document 0>", request(*again, Operation::V3));
    CxCommunicationSingleton::Destroy();
}

} // namespace
