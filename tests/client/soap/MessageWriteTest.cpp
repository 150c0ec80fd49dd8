// Requests as the client writes them: each sent through its generated call to
// the test allocation service, which records the bytes; the request element is
// compared whole, so names, namespaces, order, optional and repeated forms,
// escaping and references all show.

#include "AllocationNamespaces.h"
#include "CallResult.h"
#include "SoapTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using SoapTest::Context;
using SoapTest::StartService;

// Sends one request with its generated call and returns the body element the
// service received (what stands inside SOAP-ENV:Body).
class SentRequest : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so every test has its own service and the
    // recorded requests start out empty.
    SentRequest()
        : m_service(StartService("user alice\n"))
    {
    }

    // The request and response types are deduced from the generated call, so a request passed with
    // the wrong call does not compile. Set management for the tarnixapi calls, which go to another
    // URL.
    template <typename Request, typename Response>
    std::string Send(int (*call)(struct soap*, const char*, const char*, Request*, Response*), Request& request,
                     bool management = false)
    {
        // Needed by the call but not looked at. The outcome of the call is dropped as well, since
        // these tests judge what was sent and not how the service answered.
        Response response;
        const std::string url = management ? SoapTest::ManagementUrl(*m_service) : SoapTest::AllocationUrl(*m_service);
        AllocationSoap::RunCall(m_soap, [&] { return call(m_soap, url.c_str(), "urn:test", &request, &response); });
        const auto requests = m_service->Requests();
        // Guards the back() below, which is undefined on an empty container. The text returned is
        // no XML, so the comparison in the test fails with a readable reason.
        if (requests.empty())
            return "(nothing sent)";
        // The last request, so a test that sends twice gets the bytes of its latest call.
        const std::string body = requests.back().Body();
        const std::string open = "<SOAP-ENV:Body>";
        const size_t start = body.find(open);
        // Searched from the end, while the opening tag is searched from the start, so the widest
        // stretch between the two is taken.
        const size_t end = body.rfind("</SOAP-ENV:Body>");
        if (start == std::string::npos || end == std::string::npos)
            return body;
        // Cuts out what lies between the tags: the opening tag has 15 characters, so the element
        // begins at start + 15 and runs for end - start - 15. If either tag is not found, the
        // whole body is returned above, so that the failure shows what arrived.
        return body.substr(start + open.size(), end - start - open.size());
    }

    std::string* Text(const std::string& text)
    {
        // The -1 asks for a single object and not an array. The context owns it, so tests don't
        // delete it. Every call makes a new object, even for equal texts, which matters where
        // references are written.
        std::string* s = soap_new_xsd__string(m_soap, -1);
        *s = text;
        return s;
    }

    template <typename T>
    T* Make(T* (*create)(struct soap*, int))
    {
        T* object = create(m_soap, -1);
        // Sets the members to their defaults, so a test fills in just those it wants to see in the
        // output.
        object->soap_default(m_soap);
        return object;
    }

    // Declared before the service, so it is destroyed after it: members go in reverse order. The
    // strings and objects made by Text and Make live as long as this context.
    Context m_soap;
    std::unique_ptr<TestPeer::TestAllocationService> m_service;
};

TEST_F(SentRequest, starts_with_the_declaration_and_declares_every_prefix_in_table_order)
{
    _wsdovra__Reconfigure request;
    request.soap_default(m_soap);
    Send(soap_call___wsdovra__Reconfigure, request);
    // Taken from the recorded request because Send cuts off the envelope, which is the point here.
    // If nothing was sent, at() throws and the test fails.
    const std::string body = m_service->Requests().at(0).Body();
    // Both service namespaces are declared although the body uses one of them, and the SOAP-ENC,
    // xsi and xsd prefixes are declared without being used. An element without content is written
    // as a start and an end tag, and the message ends with a line break.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope"
        " xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
        " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
        " xmlns:wsdovra=\"" + std::string(AllocationSoap::AllocationServiceNamespace()) + "\""
        " xmlns:tarnixapi=\"" + std::string(AllocationSoap::ManagementApiNamespace()) + "\">"
        "<SOAP-ENV:Body><wsdovra:Reconfigure></wsdovra:Reconfigure></SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n";
    EXPECT_EQ(expected, body);
    // The envelope above is built from these same functions, so a wrong namespace would still
    // match itself there. These checks against literals pin the actual values.
    EXPECT_EQ("http://dovra.ostrel.example/allocation", std::string(AllocationSoap::AllocationServiceNamespace()));
    EXPECT_EQ("http://dovra.ostrel.example/tarnixapi/DoCommandLogoff",
              AllocationSoap::ManagementApiAction("DoCommandLogoff"));
}

TEST_F(SentRequest, generation_one_writes_unset_members_as_nothing_and_values_always)
{
    _wsdovra__RequestRedirectL request;
    request.soap_default(m_soap);
    // A member held by value is written even when it is zero; a null pointer is what leaves an
    // element out.
    request.LCID = 0;
    auto* zone = Make(soap_new_wsdovra__TIMEZONEINFORMATION);
    zone->Bias = -60;
    zone->StandardName = Text("CET");
    zone->DaylightDate = Make(soap_new_wsdovra__SYSTEMTIME);
    // Setting one field of the date is enough to have all eight written, the other seven as 0.
    zone->DaylightDate->Month = 3;
    zone->DaylightBias = -60;
    request.TimeZone = zone;
    // StandardBias was not set but is a value, so it appears as 0. Pointer members that were left
    // null leave no trace between the elements.
    EXPECT_EQ("<wsdovra:RequestRedirectL><wsdovra:LCID>0</wsdovra:LCID><wsdovra:TimeZone>"
              "<wsdovra:Bias>-60</wsdovra:Bias><wsdovra:StandardName>CET</wsdovra:StandardName>"
              "<wsdovra:StandardBias>0</wsdovra:StandardBias><wsdovra:DaylightDate><wsdovra:Year>0</wsdovra:Year>"
              "<wsdovra:Month>3</wsdovra:Month><wsdovra:DayOfWeek>0</wsdovra:DayOfWeek><wsdovra:Day>0</wsdovra:Day>"
              "<wsdovra:Hour>0</wsdovra:Hour><wsdovra:Minute>0</wsdovra:Minute><wsdovra:Second>0</wsdovra:Second>"
              "<wsdovra:Milliseconds>0</wsdovra:Milliseconds></wsdovra:DaylightDate>"
              "<wsdovra:DaylightBias>-60</wsdovra:DaylightBias></wsdovra:TimeZone></wsdovra:RequestRedirectL>",
              Send(soap_call___wsdovra__RequestRedirectL, request));
}

TEST_F(SentRequest, generation_three_writes_every_member_in_schema_order)
{
    _wsdovra__RequestRedirectL3 request;
    request.soap_default(m_soap);
    request.Uid = Text("alice");
    request.Auth = Make(soap_new_wsdovra__AuthenticationInformation);
    request.Auth->Password = Text("s3cret");
    // An empty text is not the same as none: it writes an empty Token element, where a null
    // pointer would write nothing.
    request.Auth->Token = Text("");
    // Mode is optional and therefore a pointer, so the value needs storage that outlives the call.
    // soap_malloc gives raw memory owned by the context, which must be assigned before it is read;
    // an enumeration has no constructor to run.
    auto* mode = static_cast<wsdovra__AuthenticationMode*>(soap_malloc(m_soap, sizeof(wsdovra__AuthenticationMode)));
    *mode = wsdovra__AuthenticationMode__Password;
    request.Auth->Mode = mode;
    request.LCID = 1033;
    request.QueryFlags = 1;
    request.Agent = Text("morvik 3.2");
    request.ProtocolsSupported = Make(soap_new_wsdovra__ArrayOfSessionProtocol);
    // Held as enumeration values and written by name, one SessionProtocol element for each, in the
    // order of the vector.
    request.ProtocolsSupported->SessionProtocol = {wsdovra__SessionProtocol__OstrelLumo,
                                                   wsdovra__SessionProtocol__MsRdp};
    // Left at its defaults, so the three bias values are the whole of its content.
    request.TimeZone = Make(soap_new_wsdovra__TIMEZONEINFORMATION);
    request.ClientHardware = Make(soap_new_wsdovra__HardwareInformation);
    // Set first among the hardware members but written last: the output follows the schema and not
    // the order of assignment.
    request.ClientHardware->ResourceGroups = Make(soap_new_wsdovra__ArrayOfString);
    request.ClientHardware->ResourceGroups->string = {"a;", "b;"};
    // An object with an empty list still writes its own element; leaving the pointer null would
    // drop it.
    request.ClientHardware->NetworkAddresses = Make(soap_new_wsdovra__ArrayOfString);
    request.ClientHardware->OperatingSystemLocale = 1033;
    request.ClientHardware->SerialNumber = Text("SN-1");
    EXPECT_EQ("<wsdovra:RequestRedirectL3><wsdovra:Uid>alice</wsdovra:Uid><wsdovra:Auth>"
              "<wsdovra:Password>s3cret</wsdovra:Password><wsdovra:Token></wsdovra:Token>"
              "<wsdovra:Mode>Password</wsdovra:Mode></wsdovra:Auth><wsdovra:LCID>1033</wsdovra:LCID>"
              "<wsdovra:QueryFlags>1</wsdovra:QueryFlags><wsdovra:Agent>morvik 3.2</wsdovra:Agent>"
              "<wsdovra:ProtocolsSupported><wsdovra:SessionProtocol>OstrelLumo</wsdovra:SessionProtocol>"
              "<wsdovra:SessionProtocol>MsRdp</wsdovra:SessionProtocol></wsdovra:ProtocolsSupported>"
              "<wsdovra:TimeZone><wsdovra:Bias>0</wsdovra:Bias><wsdovra:StandardBias>0</wsdovra:StandardBias>"
              "<wsdovra:DaylightBias>0</wsdovra:DaylightBias></wsdovra:TimeZone><wsdovra:ClientHardware>"
              "<wsdovra:NetworkAddresses></wsdovra:NetworkAddresses>"
              "<wsdovra:OperatingSystemLocale>1033</wsdovra:OperatingSystemLocale>"
              "<wsdovra:SerialNumber>SN-1</wsdovra:SerialNumber><wsdovra:ResourceGroups>"
              "<wsdovra:string>a;</wsdovra:string><wsdovra:string>b;</wsdovra:string></wsdovra:ResourceGroups>"
              "</wsdovra:ClientHardware></wsdovra:RequestRedirectL3>",
              Send(soap_call___wsdovra__RequestRedirectL3, request));
    // Checks the same request from the receiving end: the service has to find the password in the
    // element. The fallback text makes an absent one readable in the failure.
    EXPECT_EQ("s3cret", m_service->Requests().at(0).password.value_or("(none)"));
}

TEST_F(SentRequest, an_empty_protocol_list_is_an_empty_element_and_bare_hardware_only_its_locale)
{
    _wsdovra__RequestRedirectByRoleL3 request;
    request.soap_default(m_soap);
    request.Uid = Text("alice");
    request.Role = Text("Admins");
    // The object stands for the list element and its vector for the entries, so an empty vector
    // gives an empty ProtocolsSupported and not a missing one.
    request.ProtocolsSupported = Make(soap_new_wsdovra__ArrayOfSessionProtocol);
    // The locale is the only hardware member seen here because it is a value; the texts and lists
    // are null pointers and are left out.
    request.ClientHardware = Make(soap_new_wsdovra__HardwareInformation);
    EXPECT_EQ("<wsdovra:RequestRedirectByRoleL3><wsdovra:Uid>alice</wsdovra:Uid><wsdovra:Role>Admins</wsdovra:Role>"
              "<wsdovra:LCID>0</wsdovra:LCID><wsdovra:ProtocolsSupported></wsdovra:ProtocolsSupported>"
              "<wsdovra:ClientHardware><wsdovra:OperatingSystemLocale>0</wsdovra:OperatingSystemLocale>"
              "</wsdovra:ClientHardware></wsdovra:RequestRedirectByRoleL3>",
              Send(soap_call___wsdovra__RequestRedirectByRoleL3, request));
}

TEST_F(SentRequest, texts_are_escaped_as_iso_8859_1_with_character_references)
{
    _wsdovra__RequestRedirectL2 request;
    request.soap_default(m_soap);
    // Each character has its own rule. The ampersand and the angle brackets become entities,
    // quotes and the tab stay as they are in element content, and the line feed and carriage
    // return become references. A bare carriage return would be turned into a line feed by any XML
    // parser. The outer blanks stay.
    request.Uid = Text(" a&b <c> \"d\"\te\nf\r ");
    // The byte E9 is taken as the ISO 8859-1 character of that number and written as its decimal
    // reference, 233, so the message holds plain ASCII although it is declared as UTF-8.
    request.Agent = Text("caf\xe9");
    EXPECT_EQ("<wsdovra:RequestRedirectL2><wsdovra:Uid> a&amp;b &lt;c&gt; \"d\"\te&#xA;f&#xD; </wsdovra:Uid>"
              "<wsdovra:LCID>0</wsdovra:LCID><wsdovra:QueryFlags>0</wsdovra:QueryFlags>"
              "<wsdovra:Agent>caf&#233;</wsdovra:Agent></wsdovra:RequestRedirectL2>",
              Send(soap_call___wsdovra__RequestRedirectL2, request));
}

// Objects are numbered in the order the marking walk meets them, the request
// itself first.
TEST_F(SentRequest, one_text_reached_twice_is_written_once_and_referred_to)
{
    // One object under two members. Sharing is decided by address and not by content, so the Role
    // below, though equal, is written in full and without an id.
    std::string* shared = Text("alice");
    _wsdovra__RequestRedirectByRoleL request;
    request.soap_default(m_soap);
    request.Uid = shared;
    request.Role = Text("alice"); // equal, but another object
    request.Agent = shared;
    // The request is object 1 and the shared text object 2, hence "_2". The first place reached
    // carries the id and the text, and the later one is an empty element that refers back.
    EXPECT_EQ("<wsdovra:RequestRedirectByRoleL><wsdovra:Uid id=\"_2\">alice</wsdovra:Uid>"
              "<wsdovra:Role>alice</wsdovra:Role><wsdovra:LCID>0</wsdovra:LCID>"
              "<wsdovra:Agent href=\"#_2\"/></wsdovra:RequestRedirectByRoleL>",
              Send(soap_call___wsdovra__RequestRedirectByRoleL, request));
}

TEST_F(SentRequest, session_commands_keep_the_case_of_every_name)
{
    _tarnixapi__DoCommandLogoff request;
    request.soap_default(m_soap);
    request.UserId = Text("alice");
    request.Password = Text("pw");
    request.ConnectionFriendlyName = Make(soap_new_tarnixapi__FriendlyNamesObject);
    request.ConnectionFriendlyName->FriendlyName = {"Desk 1"};
    // The outer name ends in "Id" and the inner one in "ID". Both are kept as they are, since the
    // receiver compares names with their case.
    request.ResourceId = Make(soap_new_tarnixapi__ResourceIdsObject);
    request.ResourceId->ResourceID = {"10.0.0.5"};
    EXPECT_EQ("<tarnixapi:DoCommandLogoff><tarnixapi:UserId>alice</tarnixapi:UserId>"
              "<tarnixapi:Password>pw</tarnixapi:Password><tarnixapi:ConnectionFriendlyName>"
              "<tarnixapi:FriendlyName>Desk 1</tarnixapi:FriendlyName></tarnixapi:ConnectionFriendlyName>"
              "<tarnixapi:ResourceId><tarnixapi:ResourceID>10.0.0.5</tarnixapi:ResourceID></tarnixapi:ResourceId>"
              "</tarnixapi:DoCommandLogoff>",
              Send(soap_call___tarnixapi__DoCommandLogoff, request, true));
}

TEST_F(SentRequest, a_layout_writes_its_windows_in_order_and_none_when_it_has_none)
{
    _tarnixapi__RequestSaveLayoutInformation request;
    request.soap_default(m_soap);
    request.Layout = Make(soap_new_tarnixapi__LayoutInformationList);
    request.Layout->UserID = Text("alice");
    request.Layout->SerialNumber = Text("SN-1");
    request.Layout->MonitorLayoutID = Text("");
    // The list has no element around its entries, so an empty one leaves nothing at all. That
    // differs from the wrapped lists above, which write an empty element.
    EXPECT_EQ("<tarnixapi:RequestSaveLayoutInformation><tarnixapi:Layout><tarnixapi:UserID>alice</tarnixapi:UserID>"
              "<tarnixapi:SerialNumber>SN-1</tarnixapi:SerialNumber><tarnixapi:MonitorLayoutID></tarnixapi:MonitorLayoutID>"
              "</tarnixapi:Layout></tarnixapi:RequestSaveLayoutInformation>",
              Send(soap_call___tarnixapi__RequestSaveLayoutInformation, request, true));

    auto* window = Make(soap_new_tarnixapi__LayoutInformation);
    window->IsResource = 1;
    window->Name = Text("desk1");
    window->FriendlyName = Text("Desk 1");
    window->IsUsbDefault = true;
    window->x = -10;
    window->y = 20;
    window->width = 1280;
    window->height = 1024;
    // The same pointer at both ends brings out the id and the reference, and the null in the
    // middle shows that an empty entry is passed over.
    request.Layout->LayoutList = {window, nullptr, window};
    const std::string one = "<tarnixapi:LayoutList><tarnixapi:IsResource>1</tarnixapi:IsResource>"
                            "<tarnixapi:Name>desk1</tarnixapi:Name><tarnixapi:FriendlyName>Desk 1</tarnixapi:FriendlyName>"
                            "<tarnixapi:IsUsbDefault>true</tarnixapi:IsUsbDefault>"
                            "<tarnixapi:IsCommonPolicyDefault>false</tarnixapi:IsCommonPolicyDefault>"
                            "<tarnixapi:x>-10</tarnixapi:x><tarnixapi:y>20</tarnixapi:y>"
                            "<tarnixapi:width>1280</tarnixapi:width><tarnixapi:height>1024</tarnixapi:height>";
    // The same window twice: in full with an id (the sixth object the marking
    // walk meets), then by reference; the empty entry between them writes
    // nothing.
    const std::string body = Send(soap_call___tarnixapi__RequestSaveLayoutInformation, request, true);
    // The expected text was built with a plain start tag, which is cut off up to its first '>' and
    // replaced by the one with the id. Counting gives 6: request, Layout, UserID, SerialNumber,
    // MonitorLayoutID, window. The numbers start over for each message, or the earlier send of
    // this request would have pushed this one higher.
    EXPECT_NE(std::string::npos, body.find("</tarnixapi:MonitorLayoutID><tarnixapi:LayoutList id=\"_6\">"
                                           + one.substr(one.find('>') + 1)
                                           + "</tarnixapi:LayoutList><tarnixapi:LayoutList href=\"#_6\"/>"
                                             "</tarnixapi:Layout>"))
        << body;
}

TEST_F(SentRequest, access_restriction_writes_zero_values)
{
    _tarnixapi__AccessRestriction request;
    request.soap_default(m_soap);
    // Nothing was set, and still all four members appear: they are values, and zero is written
    // like any other number.
    EXPECT_EQ("<tarnixapi:AccessRestriction><tarnixapi:AccessRestrictionID>0</tarnixapi:AccessRestrictionID>"
              "<tarnixapi:ClientAddress>0</tarnixapi:ClientAddress><tarnixapi:DayOfWeek>0</tarnixapi:DayOfWeek>"
              "<tarnixapi:TimeOfDay>0</tarnixapi:TimeOfDay></tarnixapi:AccessRestriction>",
              Send(soap_call___tarnixapi__AccessRestriction, request, true));
}

TEST_F(SentRequest, event_reports_write_wide_texts_64_bit_stamps_and_utc_times)
{
    _wsdovra__RegisterEventL2 request;
    request.soap_default(m_soap);
    request.State = wsdovra__RemoteEvent__Startup;
    request.Data = Make(soap_new_wsdovra__EventDetail);
    // A wide string has its own creation function. Its characters go out as decimal references: é
    // as 233 and the euro sign as 8364, which a narrow text could not hold.
    std::wstring* host = soap_new_xsd__string_(m_soap, -1);
    *host = L"h\u00e9te \u20ac";
    request.Data->Hostname = host;
    request.Data->OSBootTime = 0;
    // 86400 seconds are exactly one day, so this gives the start of 2 January 1970, and the 0
    // above the start of 1 January. The times are written in UTC with a Z, so the result does not
    // depend on the time zone of the machine running the test.
    request.Data->OSInstallTime = 86400;
    request.Data->ResourceGroupList = Make(soap_new_wsdovra__ResourceGroupListObject);
    request.Data->ActiveUsers = Make(soap_new_wsdovra__SessionListObject);
    auto* user = Make(soap_new_wsdovra__EventUser);
    user->Protocol = wsdovra__SessionProtocol__MsICA;
    // The largest unsigned 32-bit number; written through a signed type it would come out as -1.
    user->ServiceID = 4294967295u;
    user->SessionState = wsdovra__SessionState__InUseActive;
    // The null entry comes first and writes nothing, so a single Session element is expected
    // directly inside ActiveUsers.
    request.Data->ActiveUsers->Session = {nullptr, user};
    request.ExtensionData = Make(soap_new_wsdovra__Extension2);
    request.ExtensionData->Flags = -3;
    // 2^64 - 1, which shows that the stamp is written without sign and in full width.
    request.ExtensionData->EventStamp = 18446744073709551615ULL;
    request.Reason = wsdovra__RemoteEventReason__UpdateRequested;
    const std::string body = Send(soap_call___wsdovra__RegisterEventL2, request);
    // Each part is searched for on its own, so order is checked within a part and not between
    // parts. The long second part is unbroken from ServicePort to the end of Data, so an
    // unexpected element in that stretch would make the search fail.
    for (const char* part : {
             "<wsdovra:State>Startup</wsdovra:State>",
             "<wsdovra:ServicePort>0</wsdovra:ServicePort><wsdovra:ActiveUsers><wsdovra:Session>"
             "<wsdovra:Protocol>MsICA</wsdovra:Protocol><wsdovra:ServiceID>4294967295</wsdovra:ServiceID>"
             "<wsdovra:IdleTime>0</wsdovra:IdleTime><wsdovra:SessionState>InUseActive</wsdovra:SessionState>"
             "</wsdovra:Session></wsdovra:ActiveUsers><wsdovra:Hostname>h&#233;te &#8364;</wsdovra:Hostname>"
             "<wsdovra:AutoEnable>false</wsdovra:AutoEnable><wsdovra:OSLCID>0</wsdovra:OSLCID>"
             "<wsdovra:OSBootTime>1970-01-01T00:00:00Z</wsdovra:OSBootTime>"
             "<wsdovra:OSInstallTime>1970-01-02T00:00:00Z</wsdovra:OSInstallTime>"
             "<wsdovra:ResourceGroupList></wsdovra:ResourceGroupList></wsdovra:Data>",
             "<wsdovra:ExtensionData><wsdovra:Flags>-3</wsdovra:Flags>"
             "<wsdovra:EventStamp>18446744073709551615</wsdovra:EventStamp></wsdovra:ExtensionData>"
             "<wsdovra:Reason>UpdateRequested</wsdovra:Reason><wsdovra:LCID>0</wsdovra:LCID>"
             "</wsdovra:RegisterEventL2>",
         })
        EXPECT_NE(std::string::npos, body.find(part)) << part << "\nin\n" << body;
}

TEST(WrittenElement, policy_elements_write_their_attributes_and_no_content)
{
    Context soap;
    wsdovra__Policy policy;
    policy.soap_default(soap);
    const std::string bare = SoapTest::WriteElement(soap, policy, "wsdovra:Policy");
    // The search starts at the O attribute, which leaves open what the writer puts before it in
    // the start tag. Protocol and TimersGroupOverride are the only children because the settings
    // are null pointers.
    EXPECT_NE(std::string::npos, bare.find(" O=\"0\"><wsdovra:Protocol>Automatic</wsdovra:Protocol>"
                                           "<wsdovra:TimersGroupOverride>0</wsdovra:TimersGroupOverride>"
                                           "</wsdovra:Policy>"))
        << bare;

    wsdovra___TStdElement compression;
    compression.soap_default(soap);
    compression.V = 1;
    const std::string written = SoapTest::WriteElement(soap, compression, "wsdovra:Compression");
    EXPECT_NE(std::string::npos, written.find(" V=\"1\"")) << written;
    EXPECT_NE(std::string::npos, written.find(" O=\"0\"")) << written;
    // A quote directly followed by the end of the start tag and the closing tag shows that the
    // last thing written is an attribute and that there is no content.
    EXPECT_NE(std::string::npos, written.find("\"></wsdovra:Compression>")) << written;

    wsdovra___TRedirElement redirect;
    redirect.soap_default(soap);
    redirect.Drives = 1;
    const std::string redirected = SoapTest::WriteElement(soap, redirect, "wsdovra:Redirect");
    // The four values are child elements without a prefix, unlike those of the policy itself, and
    // the ones left at 0 are written too. The reader accepts these same unprefixed names.
    EXPECT_NE(std::string::npos, redirected.find("><Printers>0</Printers><Drives>1</Drives><Ports>0</Ports>"
                                                 "<Smartcards>0</Smartcards></wsdovra:Redirect>"))
        << redirected;
}

} // namespace
