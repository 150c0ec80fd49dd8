// The resource event report against the test allocation service: the request
// as sent, and every kind of answer.

#include "AllocationH.h"
#include "GatewayTestSupport.h"

#include <gtest/gtest.h>

using ostrel_dovra_clientlib::CxResourceEvent;
using ostrel_dovra_clientlib::CxResourceProtocol;
using ostrel_dovra_clientlib::CxResourceSession;

using namespace GatewayTest;
using ostrel_dovra_clientlib::CxCommunication;

namespace {

// Both sessions leave the logon time unset and eventKind keeps its default; the request test
// counts on both, expecting two "(*null)" logon times and the state StateUpdate.
CxResourceEvent fullEvent()
{
    CxResourceEvent event;
    // One byte, 0xE9, which is 233 in decimal, so the request must carry it as the character
    // reference &#233; and not as a raw byte.
    event.description = "caf\xE9"; // ISO-8859-1
    event.hostname = "res1";
    event.serialTag = "SN-7";
    CxResourceSession active;
    active.protocol = 101;
    active.userName = "alice";
    active.state = 2;
    active.idleTime = 12;
    // Above 2147483647, so a trip through a signed 32-bit integer on the way to the request would
    // change the number and fail the ServiceID check.
    active.serviceId = 4000000000u;
    CxResourceSession other;
    other.protocol = 0;
    other.userName = "bob";
    other.state = 1;
    event.sessions = {active, other};
    event.roles = {"Staff", "Admins"};
    event.resourceGroups = {"Lab"};
    event.osBootTime = {2024, 1, 1, 1, 0, 0, 0, 0};
    return event;
}

TEST(EventReport, the_request_as_sent)
{
    auto service = StartService("");
    Gateway gateway(service->Url(), nullptr, "", 0);
    std::string text;
    // The second argument ends up in the Reason element: 2 is sent as UpdateRequested here, and 0
    // as EventFired further down.
    EXPECT_EQ(1, gateway.RegisterEventV2(fullEvent(), 2, text));
    EXPECT_EQ("OK", text);
    const std::vector<TestPeer::AllocationRequest> requests = service->Requests();
    // Must be an ASSERT: requests[0] is read next, and an empty vector would make that undefined
    // behaviour.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("/resource/query.asmx", requests[0].path);
    const std::string body = requests[0].Body();
    EXPECT_NE(std::string::npos, body.find("<wsdovra:Description>caf&#233;</wsdovra:Description>")) << body;
    EXPECT_NE(std::string::npos, body.find("<wsdovra:State>StateUpdate</wsdovra:State>"));
    EXPECT_NE(std::string::npos, body.find("<wsdovra:Reason>UpdateRequested</wsdovra:Reason>"));
    EXPECT_NE(std::string::npos, body.find("<wsdovra:Agent>Linux 3.2.0.0</wsdovra:Agent>"));
    EXPECT_EQ(2, Count(body, "<wsdovra:LogonTime>(*null)</wsdovra:LogonTime>"));
    // Searching across adjoining elements ties each protocol to its own user and also pins the
    // element order: code 101 with alice, code 0 with bob.
    EXPECT_NE(std::string::npos, body.find("<wsdovra:Protocol>MsICA</wsdovra:Protocol><wsdovra:UserName>alice<"));
    EXPECT_NE(std::string::npos, body.find("<wsdovra:Protocol>Console</wsdovra:Protocol><wsdovra:UserName>bob<"));
    // Belongs to alice's session: state 2 becomes InUseActive, while bob's state 1 becomes Idle.
    EXPECT_NE(std::string::npos, body.find("<wsdovra:ServiceID>4000000000</wsdovra:ServiceID><wsdovra:LogonTime>(*null)"
                                           "</wsdovra:LogonTime><wsdovra:IdleTime>12</wsdovra:IdleTime>"
                                           "<wsdovra:SessionState>InUseActive</wsdovra:SessionState>"));
    EXPECT_NE(std::string::npos, body.find("<wsdovra:SessionState>Idle</wsdovra:SessionState>"));
    EXPECT_NE(std::string::npos,
              body.find("<wsdovra:RoleList><wsdovra:Role>Staff</wsdovra:Role><wsdovra:Role>Admins</wsdovra:Role>"));
    EXPECT_NE(std::string::npos, body.find("<wsdovra:OSBootTime>2024-01-01T00:00:00Z</wsdovra:OSBootTime>"));
    EXPECT_NE(std::string::npos, body.find("<wsdovra:AutoEnable>false</wsdovra:AutoEnable>"));

    // Nothing to list: the lists are still sent, empty.
    CxResourceEvent empty;
    empty.eventKind = 0;
    EXPECT_EQ(1, gateway.RegisterEventV2(empty, 0, text));
    // The service has already received the full event, so this relies on RequestBody returning the
    // request just sent; the first one would show StateUpdate instead of Startup.
    const std::string bare = RequestBody(*service, "RegisterEventL2");
    for (const char* list : {"ActiveUsers", "RoleList", "ResourceGroupList", "Protocols"}) {
        const std::string tag = std::string("wsdovra:") + list;
        // An empty element may be written in short or long form; both mean the same in XML, so
        // either passes.
        EXPECT_TRUE(bare.find("<" + tag + "/>") != std::string::npos
                    || bare.find("<" + tag + "></" + tag + ">") != std::string::npos)
            << list << "\n" << bare;
    }
    EXPECT_NE(std::string::npos, bare.find("<wsdovra:State>Startup</wsdovra:State>"));
    EXPECT_NE(std::string::npos, bare.find("<wsdovra:Reason>EventFired</wsdovra:Reason>"));
}

struct KindCase
{
    int eventKind;
    const char* state;
};

// Expected flags for a set of protocol codes. Codes 1 and 3 together give 3, and the extension
// adds 4, making 7. Code 2 adds no flag of its own, yet with the extension it gives 4; with no
// protocols at all the extension adds nothing and the result is 0.
struct FlagsCase
{
    std::vector<int> protocols;
    bool extension;
    int flags;
    // Can be smaller than the number of protocols: code 2 is left out of the list, so it counts 0.
    int listed; // ProtocolInformation entries sent
};

TEST(EventReport, states_and_protocol_flags)
{
    auto service = StartService("");
    Gateway gateway(service->Url(), nullptr, "", 0);
    std::string text;
    // Several kinds share a state: 0 and 4 are both Startup, 2 and 3 both StateUpdate.
    const KindCase kinds[] = {{0, "Startup"}, {4, "Startup"}, {1, "Shutdown"}, {2, "StateUpdate"}, {3, "StateUpdate"}};
    for (const KindCase& k : kinds) {
        CxResourceEvent event;
        event.eventKind = k.eventKind;
        gateway.RegisterEventV2(event, 1, text);
        // The trailing "<" makes the state match up to its end, so a longer name starting the same
        // way would not pass.
        EXPECT_NE(std::string::npos,
                  RequestBody(*service, "RegisterEventL2").find(std::string("<wsdovra:State>") + k.state + "<"))
            << k.eventKind;
    }
    const FlagsCase flags[] = {
        {{1, 3}, false, 3, 2}, {{1, 3}, true, 7, 2}, {{2}, true, 4, 0}, {{2}, false, 0, 0}, {{}, true, 0, 0}};
    for (const FlagsCase& f : flags) {
        CxResourceEvent event;
        event.extensionFlag = f.extension;
        for (int code : f.protocols) {
            CxResourceProtocol protocol;
            protocol.protocol = code;
            protocol.port = 3389;
            // Every protocol gets the same version, so counting that version in the body counts
            // the entries sent.
            protocol.version = L"6.1";
            event.protocols.push_back(protocol);
        }
        gateway.RegisterEventV2(event, 1, text);
        const std::string body = RequestBody(*service, "RegisterEventL2");
        EXPECT_NE(std::string::npos, body.find("<wsdovra:Flags>" + std::to_string(f.flags) + "</wsdovra:Flags>"))
            << f.flags << "\n" << body;
        EXPECT_EQ(f.listed, Count(body, "<wsdovra:ProtocolVersion>6.1</wsdovra:ProtocolVersion>")) << f.flags;
    }
}

struct AnswerCase
{
    // Becomes part of the test name, so it has to be unique and may hold only letters, digits and
    // underscores.
    const char* name;
    const char* script;
    int result;
    std::string text;
};

class EventAnswers : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(EventAnswers, become_a_result_and_a_text)
{
    const AnswerCase& c = GetParam();
    auto service = StartService(c.script);
    Gateway gateway(service->Url(), nullptr, "", 0);
    // A starting value that no case expects, so a call that leaves the text untouched fails, even
    // where the expected text is empty.
    std::string text = "before";
    EXPECT_EQ(c.result, gateway.RegisterEventV2(CxResourceEvent(), 0, text));
    EXPECT_EQ(c.text, text);
}

// A capital "OK" anywhere in the answer means 1, and the text is cut down to "OK". Otherwise the
// service's code is returned with the trimmed text, so 7 with " ok " gives 7 and "ok", while code
// 0 turns into -1 so that it still reads as an error. Transport failures and faults also give -1,
// and only the text tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Gateway, EventAnswers,
    ::testing::Values(AnswerCase{"accepted", "event 0 OK\n", 1, "OK"},
                      AnswerCase{"ok_anywhere_in_the_text_counts", "event 0 \"NOT OK\"\n", 1, "OK"},
                      AnswerCase{"lower_case_ok_is_a_soft_error_with_its_code", "event 7 \" ok \"\n", 7, "ok"},
                      AnswerCase{"a_soft_error_without_code_is_minus_one", "event 0 Refused\n", -1, "Refused"},
                      AnswerCase{"no_result_is_a_soft_error", "on * body <wsdovra:RegisterEventL2Response/>\n", -1, ""},
                      AnswerCase{"status_404", "on * http 404\n", -1, "*UNK*"},
                      AnswerCase{"status_403_gives_the_fault_text", "on * http 403\n", -1, "HTTP Error"},
                      AnswerCase{"closed_without_answer", "on * close\n", -1, "*UNK*"},
                      AnswerCase{"unknown_operation", "on * fault wsdovra:UnknownOperation \"No\"\n", -1,
                                 "*STEPDOWN*"},
                      AnswerCase{"server_fault", "on * fault Server \" Busy \"\n", -1, "Busy"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(EventReport, an_unreachable_service_is_a_connection_error)
{
    RefusingPort port;
    Gateway gateway("127.0.0.1:" + std::to_string(port.Port()), nullptr, "", 0);
    // Has to exist before the call, so that the messages logged during it can be found afterwards.
    LogRecorder log;
    std::string text;
    EXPECT_EQ(-1, gateway.RegisterEventV2(CxResourceEvent(), 0, text));
    EXPECT_EQ("*CONN*", text);
    EXPECT_TRUE(log.Has("ALERT: The Tarnix Server located at 127.0.0.1:" + std::to_string(port.Port())
                        + " is not responding\n"));
    EXPECT_TRUE(log.Has("wsdovra__RegisterEventV2() returned a hard error: *CONN*\n"));
}

TEST(EventReport, wide_texts_keep_every_byte_value)
{
    EXPECT_EQ(L"", CxCommunication::ToWideString(""));
    EXPECT_EQ(L"abc", CxCommunication::ToWideString("abc"));
    // Bytes above 0x7F are negative where char is signed; widening them without going through
    // unsigned char would extend the sign and not give 0xE9 and 0xFF.
    const std::wstring high = CxCommunication::ToWideString("\xE9\xFF");
    ASSERT_EQ(2u, high.size());
    EXPECT_EQ(0xE9, static_cast<int>(high[0]));
    EXPECT_EQ(0xFF, static_cast<int>(high[1]));
}

} // namespace
