// The management API against the test allocation service: the session
// commands, the access restriction, monitor layouts, saving a layout and the
// credential check, with their failures.

#include "AllocationH.h"
#include "GatewayTestSupport.h"

#include <gtest/gtest.h>

using ostrel_dovra_clientlib::CxGenericReturn;
using ostrel_dovra_clientlib::CxHardwareRecord;
using ostrel_dovra_clientlib::CxLayoutEntry;
using ostrel_dovra_clientlib::CxLayoutRecord;
using ostrel_dovra_clientlib::CxMonitorLayoutEntry;

using namespace GatewayTest;
using ostrel_dovra_clientlib::CxCommunication;

namespace {

// Picks which of the three session calls send() makes, so one parameterised test body can cover
// all of them.
enum class Command
{
    Logoff,
    Reboot,
    CyclePower
};

// One row of the parameterised suite: the call to make and the name the service knows it by.
struct CommandCase
{
    Command command;
    // The operation as it travels on the wire. It builds the service's script and the element
    // names of canned answers, and is compared with the recorded request, so it must match the
    // protocol's spelling, not the C++ method's.
    const char* operation;
};

// Makes the chosen call as a fixed user and hands back its code unchanged. The credentials are
// fresh local strings passed by pointer, so nothing a call does to them can reach the next one.
int send(CxCommunication& gateway, Command command, const std::string& resource = "10.0.0.5",
         const std::string& friendly = "Desk 1")
{
    // The blanks around the name are deliberate: the request must carry them, while the log line
    // shows the trimmed name.
    std::string user = " alice ";
    std::string password = "secret";
    switch (command) {
    case Command::Logoff:
        return gateway.DoCommandLogoff(&user, &password, resource, friendly);
    case Command::Reboot:
        return gateway.DoCommandReboot(&user, &password, resource, friendly);
    case Command::CyclePower:
        return gateway.DoCommandCyclePower(&user, &password, resource, friendly);
    }
    // Reached only by a value outside the enumerators. 0 is also what a successful command
    // returns, so a new enumerator needs its own case above or its tests would see a success
    // without any call.
    return 0;
}

class SessionCommands : public ::testing::TestWithParam<CommandCase>
{
};

// Runs once per command. The first half checks the request, the returned code and the log for a
// scripted error, the second half the plain success.
TEST_P(SessionCommands, send_one_resource_over_https_and_return_the_first_error_code)
{
    const CommandCase& c = GetParam();
    auto service = StartService(std::string("command ") + c.operation + " 5 description=\"Not allowed\"\n",
                                Transport::Https);
    // The address says http; the credentials go over https all the same.
    Gateway gateway("http://127.0.0.1:" + std::to_string(service->Port()));
    LogRecorder log;
    EXPECT_EQ(5, send(gateway, c.command));
    const std::vector<TestPeer::AllocationRequest> requests = service->Requests();
    // Fatal on a mismatch, because the lines below index requests[0]. It also proves that a
    // command is sent once, without a retry.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(c.operation, requests[0].operation);
    EXPECT_EQ("https", requests[0].scheme);
    EXPECT_EQ("/api/api.asmx", requests[0].path);
    EXPECT_EQ(" alice ", requests[0].user);
    // The password is optional in the record. value_or turns a missing one into an empty string,
    // which fails the comparison instead of reading an empty optional.
    EXPECT_EQ("secret", requests[0].password.value_or(""));
    const std::string body = requests[0].Body();
    EXPECT_EQ(1, Count(body, "<tarnixapi:FriendlyName>Desk 1</tarnixapi:FriendlyName>")) << body;
    // Together with the line before, this rules out a second element: the full element occurs
    // once, and so does its opening tag, whatever value follows it. The ResourceID pair works the
    // same way.
    EXPECT_EQ(1, Count(body, "<tarnixapi:FriendlyName>"));
    EXPECT_EQ(1, Count(body, "<tarnixapi:ResourceID>10.0.0.5</tarnixapi:ResourceID>"));
    EXPECT_EQ(1, Count(body, "<tarnixapi:ResourceID>"));
    // Only the power cycle is logged under a name that differs from its operation:
    // DoCommandCyclePower in the log, DoCommandPowercycle on the wire.
    const char* const caller = c.command == Command::CyclePower ? "DoCommandCyclePower" : c.operation;
    // Compares the whole log, so any additional line fails the test. The returned error 5
    // therefore leaves no line of its own.
    EXPECT_EQ((std::vector<std::string>{std::string("Calling ") + caller + "() for UID = alice\n"}), log.Lines());

    // With an empty script the same service reports no error, and the same gateway returns 0, so
    // the earlier 5 does not stick.
    service->SetScript(TestPeer::AllocationScript::Parse(""));
    EXPECT_EQ(0, send(gateway, c.command));
}

TEST_P(SessionCommands, a_failed_call_gives_its_code_and_an_answer_without_result_minus_one)
{
    const CommandCase& c = GetParam();
    {
        // Nothing accepts the connection here, and the transport's own error code comes back as
        // the result. Callers thus see service codes and transport codes through the same int.
        RefusingPort port;
        Gateway gateway("127.0.0.1:" + std::to_string(port.Port()));
        EXPECT_EQ(SOAP_TCP_ERROR, send(gateway, c.command));
    }
    const std::string response = std::string("tarnixapi:") + c.operation + "Response";
    const std::string result = std::string("tarnixapi:") + c.operation + "Result";
    // Two answers that parse but hold no code. User "empty" gets a Result element with no entries
    // in it; alice, the user of send(), gets a Response without even the Result.
    auto service = StartService("on * user=empty body <" + response + "><" + result + "/></" + response + ">\n"
                                    + "on * body <" + response + "/>\n",
                                Transport::Https);
    Gateway gateway(service->Url());
    std::string user = "empty";
    std::string password;
    // No Returns entry, then no Result at all: nothing is logged but the call.
    LogRecorder log;
    // Called directly and not through send(), which always uses alice, because the user name
    // selects the scripted answer.
    const int empty = c.command == Command::Logoff ? gateway.DoCommandLogoff(&user, &password, "r", "f")
        : c.command == Command::Reboot            ? gateway.DoCommandReboot(&user, &password, "r", "f")
                                                  : gateway.DoCommandCyclePower(&user, &password, "r", "f");
    EXPECT_EQ(-1, empty);
    EXPECT_EQ(-1, send(gateway, c.command));
    const char* const caller = c.command == Command::CyclePower ? "DoCommandCyclePower" : c.operation;
    const std::string calling = std::string("Calling ") + caller + "() for UID = ";
    EXPECT_EQ((std::vector<std::string>{calling + "empty\n", calling + "alice\n"}), log.Lines());
}

// The third row is the one where method and operation names differ; the operation strings must
// stay as the service spells them.
INSTANTIATE_TEST_SUITE_P(Gateway, SessionCommands,
                         ::testing::Values(CommandCase{Command::Logoff, "DoCommandLogoff"},
                                           CommandCase{Command::Reboot, "DoCommandReboot"},
                                           CommandCase{Command::CyclePower, "DoCommandPowercycle"}));

TEST(ManagementCommands, access_restriction_copies_the_first_return)
{
    auto service =
        StartService("command AccessRestriction 3 description=\"Outside hours\" message=\"Come back at 8\"\n",
                     Transport::Https);
    Gateway gateway(service->Url());
    // Four different numbers, so that two swapped arguments would show up in the request body. The
    // single search string below also fixes the order of the elements.
    const CxGenericReturn answer = gateway.AccessRestriction(11, 22, 3, 44);
    EXPECT_EQ(3, answer.errorCode);
    EXPECT_EQ("Outside hours", answer.errorDescription);
    EXPECT_EQ("Come back at 8", answer.message);
    const std::string body = RequestBody(*service, "AccessRestriction");
    EXPECT_NE(std::string::npos, body.find("<tarnixapi:AccessRestrictionID>11</tarnixapi:AccessRestrictionID>"
                                           "<tarnixapi:ClientAddress>22</tarnixapi:ClientAddress>"
                                           "<tarnixapi:DayOfWeek>3</tarnixapi:DayOfWeek>"
                                           "<tarnixapi:TimeOfDay>44</tarnixapi:TimeOfDay>"))
        << body;

    // An HTTP failure puts its status into errorCode. Both texts must be empty although the
    // previous answer of the same gateway filled them.
    service->SetScript(TestPeer::AllocationScript::Parse("on * http 404\n"));
    const CxGenericReturn failed = gateway.AccessRestriction(11, 22, 3, 44);
    EXPECT_EQ(404, failed.errorCode);
    EXPECT_EQ("", failed.errorDescription);
    EXPECT_EQ("", failed.message);
}

TEST(ManagementCommands, monitor_layouts_of_this_access_device)
{
    // The quotes keep the blanks in " Wide ", which the gateway must trim from the name. The SN-2
    // layout must not turn up in the answer for SN-1.
    auto service = StartService("layout SN-1 \" Wide \" default\nlayout SN-1 Narrow\nlayout SN-2 Other\n"
                                "on * user=nothing body <tarnixapi:RequestMonitorLayoutIDsResponse/>\n");
    Gateway gateway(service->Url());
    CxHardwareRecord device;
    device.SerialNumber = "SN-1";
    LogRecorder log;
    const std::vector<CxMonitorLayoutEntry> layouts = gateway.GetMonitorLayoutIDs(device);
    ASSERT_EQ(2u, layouts.size());
    EXPECT_EQ("Wide", layouts[0].name);
    EXPECT_EQ(1, layouts[0].isDefault);
    EXPECT_EQ("Narrow", layouts[1].name);
    EXPECT_EQ(0, layouts[1].isDefault);
    EXPECT_EQ("http", service->Requests().back().scheme); // the layout query keeps the address's scheme
    const std::string api = ApiUrlOf(service->Url());
    EXPECT_EQ((std::vector<std::string>{"Calling GetMonitorLayoutIDs() for Access Device = SN-1 on " + api + "\n",
                                        "MLO List Received (2 elements)\n",
                                        "--> Monitor Layout 0 : Wide (IsDefault = 1)\n",
                                        "--> Monitor Layout 1 : Narrow (IsDefault = 0)\n"}),
              log.Lines());

    // A device without layouts gives an empty list, which callers can tell from a failure, since
    // that gives one entry.
    device.SerialNumber = "SN-9";
    EXPECT_TRUE(gateway.GetMonitorLayoutIDs(device).empty()); // a Result with no entries

    // No Result at all, and a failed call: the one error entry.
    service->SetScript(TestPeer::AllocationScript::Parse("on * body <tarnixapi:RequestMonitorLayoutIDsResponse/>\n"));
    // A failure is reported inside the list: it is not empty, and its entry is even marked as
    // default. Callers have to look at the name before they offer or use the entry.
    std::vector<CxMonitorLayoutEntry> error = gateway.GetMonitorLayoutIDs(device);
    ASSERT_EQ(1u, error.size());
    EXPECT_EQ("***ERROR***", error[0].name);
    EXPECT_EQ(1, error[0].isDefault);

    RefusingPort port;
    Gateway unreachable("127.0.0.1:" + std::to_string(port.Port()));
    // Drops the lines of the earlier queries, so the checks below can only be met by the
    // unreachable gateway.
    log.Clear();
    error = unreachable.GetMonitorLayoutIDs(device);
    ASSERT_EQ(1u, error.size());
    EXPECT_EQ("***ERROR***", error[0].name);
    EXPECT_TRUE(log.Has("ERROR: v=1, n=" + std::to_string(SOAP_TCP_ERROR) + "\n"));
    // The alert names the server exactly as the gateway was given it, without scheme or path.
    EXPECT_TRUE(log.Has("ALERT: The Tarnix Server located at 127.0.0.1:" + std::to_string(port.Port())
                        + " is not responding\n"));
}

TEST(ManagementCommands, saving_a_layout)
{
    auto service = StartService("savelayout 4\n");
    Gateway gateway(service->Url());
    CxLayoutRecord layout;
    layout.userId = "alice";
    layout.serialNumber = "SN-1";
    CxLayoutEntry window;
    window.isResource = 1;
    // The label stays on the client. Its text occurs nowhere else in the layout, so finding it in
    // the body would prove that it was sent.
    window.label = "not sent";
    window.name = "desk1";
    window.friendlyName = "Desk 1";
    window.isUsbDefault = true;
    window.x = 10;
    window.y = 20;
    window.width = 800;
    window.height = 600;
    // Stores two copies of window. Renaming the second afterwards changes only that copy and lets
    // the order of the windows be read from the body.
    layout.entries = {window, window};
    layout.entries[1].name = "desk2";
    LogRecorder log;
    // The service's 4 is returned as it is, and the log still reports a saved layout: the success
    // line depends on the call, not on the returned number.
    EXPECT_EQ(4, gateway.SetLayoutInformation(layout));
    EXPECT_TRUE(log.Has("Successfully saved the layout information.\n"));
    std::string body = RequestBody(*service, "RequestSaveLayoutInformation");
    // Each window has a LayoutList element of its own; there is no single list wrapped around
    // both.
    EXPECT_EQ(2, Count(body, "<tarnixapi:LayoutList>"));
    EXPECT_LT(body.find("desk1"), body.find("desk2"));
    EXPECT_EQ(std::string::npos, body.find("not sent"));
    EXPECT_NE(std::string::npos,
              body.find("<tarnixapi:IsResource>1</tarnixapi:IsResource><tarnixapi:Name>desk1</tarnixapi:Name>"
                        "<tarnixapi:FriendlyName>Desk 1</tarnixapi:FriendlyName>"
                        "<tarnixapi:IsUsbDefault>true</tarnixapi:IsUsbDefault>"
                        "<tarnixapi:IsCommonPolicyDefault>false</tarnixapi:IsCommonPolicyDefault>"
                        "<tarnixapi:x>10</tarnixapi:x><tarnixapi:y>20</tarnixapi:y>"
                        "<tarnixapi:width>800</tarnixapi:width><tarnixapi:height>600</tarnixapi:height>"))
        << body;

    // No windows: no LayoutList at all; an unmanaged layout: an empty MonitorLayoutID.
    layout.entries.clear();
    EXPECT_EQ(4, gateway.SetLayoutInformation(layout));
    body = RequestBody(*service, "RequestSaveLayoutInformation");
    EXPECT_EQ(std::string::npos, body.find("LayoutList"));
    // Both spellings are the same empty element in XML, so either is accepted. The element itself
    // must be present.
    EXPECT_TRUE(body.find("<tarnixapi:MonitorLayoutID></tarnixapi:MonitorLayoutID>") != std::string::npos
                || body.find("<tarnixapi:MonitorLayoutID/>") != std::string::npos)
        << body;

    // A SOAP fault becomes -99, not the fault's own code or text.
    service->SetScript(TestPeer::AllocationScript::Parse("on * fault Server \"Full\"\n"));
    EXPECT_EQ(-99, gateway.SetLayoutInformation(layout));
    // A call that succeeds without a result is no failure of the call: it
    // gives -99 all the same, without the failure's lines.
    service->SetScript(
        TestPeer::AllocationScript::Parse("on * body <tarnixapi:RequestSaveLayoutInformationResponse/>\n"));
    log.Clear();
    EXPECT_EQ(-99, gateway.SetLayoutInformation(layout));
    EXPECT_EQ((std::vector<std::string>{"Calling SetLayoutInformation() on " + ApiUrlOf(service->Url()) + "\n",
                                        "Successfully saved the layout information.\n"}),
              log.Lines());
}

// One login and the two flags it must produce.
struct CredentialsCase
{
    const char* user;
    const char* password;
    bool authenticated;
    bool administrator;
};

TEST(ManagementCommands, credential_check)
{
    // For user odd the service sends 2 as IsAuthenticated and 1 as IsAdministrator. The expected
    // result is false and true: 2 does not count as authenticated, and each flag is taken by
    // itself.
    auto service = StartService("user admin password=pw admin\nuser bob password=pw\n"
                                "on * user=odd body <<END\n"
                                "<tarnixapi:RequestValidateCredentialsResponse><tarnixapi:RequestValidateCredentialsResult>"
                                "<tarnixapi:IsAuthenticated>2</tarnixapi:IsAuthenticated>"
                                "<tarnixapi:IsAdministrator>1</tarnixapi:IsAdministrator>"
                                "</tarnixapi:RequestValidateCredentialsResult></tarnixapi:RequestValidateCredentialsResponse>\n"
                                "END\n"
                                "on * user=none body <tarnixapi:RequestValidateCredentialsResponse/>\n",
                                Transport::Https);
    Gateway gateway("http://127.0.0.1:" + std::to_string(service->Port()));
    const CredentialsCase cases[] = {
        {"admin", "pw", true, true}, {"bob", "pw", true, false}, {"bob", "wrong", false, false},
        {"odd", "", false, true},    {"none", "", false, false},
    };
    for (const CredentialsCase& c : cases) {
        std::string user = c.user;
        std::string password = c.password;
        // Both flags start as the opposite of what is expected, so a call that leaves one
        // untouched fails. For bob with pw they start as false and true and must end as true and
        // false.
        bool authenticated = !c.authenticated;
        bool administrator = !c.administrator;
        gateway.ValidateCredentials(&user, &password, &authenticated, &administrator);
        EXPECT_EQ(c.authenticated, authenticated) << c.user << "/" << c.password;
        EXPECT_EQ(c.administrator, administrator) << c.user << "/" << c.password;
    }
    // The gateway was given an http address, yet the credentials went over https.
    EXPECT_EQ("https", service->Requests().back().scheme);
    {
        // An answer without a result: both false, and no failure line.
        LogRecorder log;
        std::string user = "none";
        std::string password;
        bool authenticated = true;
        bool administrator = true;
        gateway.ValidateCredentials(&user, &password, &authenticated, &administrator);
        EXPECT_FALSE(authenticated || administrator);
        // One line fewer than the three of the failed call below. The next check names the absent
        // one, with n=0 because the call itself ended without an error.
        EXPECT_EQ(2u, log.Lines().size());
        EXPECT_FALSE(log.Has("ERROR: v=1, n=0\n"));
    }

    RefusingPort port;
    Gateway unreachable("127.0.0.1:" + std::to_string(port.Port()));
    LogRecorder log;
    std::string user = "admin";
    std::string password = "pw";
    // Both start as true, so the failed call has to clear them: an unreachable server must never
    // leave a caller authenticated.
    bool authenticated = true;
    bool administrator = true;
    unreachable.ValidateCredentials(&user, &password, &authenticated, &administrator);
    EXPECT_FALSE(authenticated);
    EXPECT_FALSE(administrator);
    const std::string endpoint = SecureApiUrlOf("127.0.0.1:" + std::to_string(port.Port()));
    // The result line is written after a failure too, with both flags as 0, and the endpoint is
    // the https one although the address has no scheme.
    EXPECT_EQ((std::vector<std::string>{"Calling ValidateCredentials() for admin on " + endpoint + "\n",
                                        "ERROR: v=1, n=" + std::to_string(SOAP_TCP_ERROR) + "\n",
                                        "ValidateCredentials() result for admin on " + endpoint
                                            + ": isAuth=0, isAdmin=0\n"}),
              log.Lines());
}

} // namespace
