// Responses as the client reads them, through the generated readers and our
// simple-type serializers: lenient order and occurrence, optional and
// repeated forms, policies, texts, simple values and references.

#include "SoapTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using SoapTest::Context;
using SoapTest::ReadElement;

// ---------------------------------------------------------------------------
// Simple values, each read as a member of the message type that carries it.

struct ValueCase
{
    // Becomes the last part of the generated test's name, so it must be unique in the table and
    // hold nothing but letters, digits and underscores, as GoogleTest requires.
    const char* name;
    const char* xml;
    // One type for readers of different message types, so that they fit in a single table. A
    // failed read comes back as text too, which lets the test compare one string for both
    // outcomes.
    std::function<std::string(struct soap*, const std::string&)> read; // the value as text, or "error N"
    // Borrowed, not owned: it points at a literal or into TypeError, and both last until the
    // program ends.
    const char* expected;
};

// GoogleTest finds this operator when it prints the parameter of a failing case. Without it the
// report would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ValueCase& c)
{
    return out << c.name;
}

// Holds the code the last operation left in the context, so it must be called before anything else
// uses that context.
std::string errorOf(struct soap* soap)
{
    return "error " + std::to_string(soap->error);
}

using ValueReader = std::function<std::string(struct soap*, const std::string&)>;

// Reads the element as a T and shows one of its members as text.
template <typename T, typename Member>
ValueReader member(const char* tag, T* (*get)(struct soap*, T*, const char*, const char*), Member show)
{
    // Captures by copy, because the returned function is kept in a constant and runs long after
    // the parameters of member are gone. The tag is copied as a pointer only, so it has to be a
    // string literal or something that lives as long.
    return [=](struct soap* soap, const std::string& xml) {
        T* object = ReadElement(soap, xml, tag, get);
        // A null object is the sign of a failed read, and the context then still holds the reason.
        return object ? show(*object) : errorOf(soap);
    };
}

template <typename T>
std::string text(const T& value)
{
    // The overload follows the type of the member. An enumeration and a short are promoted to int,
    // so a protocol shows as its number, such as "3", and an unsigned 64-bit value keeps all its
    // digits.
    return std::to_string(value);
}

// These readers are copied into ValueCases when the program starts. Objects in one source file are
// initialised from top to bottom, so the readers have to stay above the table; one moved below it
// would be copied while still empty.
const ValueReader protocolName = member("wsdovra:ProtocolInformation", soap_get_wsdovra__ProtocolInformation,
                                        [](const auto& p) { return text(p.ProtocolName); });
const ValueReader servicePort = member("wsdovra:ProtocolInformation", soap_get_wsdovra__ProtocolInformation,
                                       [](const auto& p) { return text(p.ProtocolServicePort); });
// Spelled out by hand, since std::to_string would turn a boolean into "1" or "0", which could not
// be told from an integer in the table.
const ValueReader autoFullScreen =
    member("wsdovra:ExtendedRedirectInformation", soap_get_wsdovra__ExtendedRedirectInformation,
           [](const auto& p) { return std::string(p.AutoFullScreen ? "true" : "false"); });
// Flags is signed and narrow: the table expects -5 to come through and 40000, above the 16-bit
// maximum of 32767, to be refused.
const ValueReader flags =
    member("wsdovra:Extension2", soap_get_wsdovra__Extension2, [](const auto& p) { return text(p.Flags); });
// A 64-bit unsigned member. The table reads 18446744073709551615 into it, which is 2^64 - 1 and
// would not survive a detour through a signed or 32-bit type.
const ValueReader eventStamp =
    member("wsdovra:Extension2", soap_get_wsdovra__Extension2, [](const auto& p) { return text(p.EventStamp); });
const ValueReader timersGroupOverride = member("wsdovra:Policy", soap_get_wsdovra__Policy,
                                               [](const auto& p) { return text(p.TimersGroupOverride); });
// The schema type is an unsigned long but the range is 32 bits: 4294967296, which is 2^32, is one
// too many and gives a type error.
const ValueReader resultCode =
    member("wsdovra:GenericResult", soap_get_wsdovra__GenericResult, [](const auto& p) { return text(p.Code); });
const ValueReader standardBias = member("wsdovra:TIMEZONEINFORMATION", soap_get_wsdovra__TIMEZONEINFORMATION,
                                        [](const auto& p) { return text(p.StandardBias); });
// Sixteen bits without sign, so 65535 is the top and the 65536 in the table is the first number
// refused.
const ValueReader year =
    member("wsdovra:SYSTEMTIME", soap_get_wsdovra__SYSTEMTIME, [](const auto& p) { return text(p.Year); });

// Works by joining adjacent literals, so the argument must itself be a string literal; a
// std::string or a pointer does not compile here.
#define PROTOCOL(content) "<wsdovra:ProtocolInformation>" content "</wsdovra:ProtocolInformation>"
#define EXTENSION(content) "<wsdovra:Extension2>" content "</wsdovra:Extension2>"
// Kept in a named constant because the table stores its c_str(). A temporary string would leave
// those pointers dangling, and the constant has to be initialised before the table that points
// into it.
const std::string TypeError = "error " + std::to_string(SOAP_TYPE);

// The types differ in what they forgive, and the table pins each difference. Empty content reads
// as 0 for an enumeration, an int and an unsigned int and as false for a boolean, but is a type
// error for a short and a 64-bit number. Letters after the digits spoil an int ("12abc"), while
// the 64-bit stamp takes 42 from "42 seconds". An unsigned int turns -1 into 4294967295. Don't
// make these alike when changing a serializer: a server's answer that is accepted today could then
// be refused.
const ValueCase ValueCases[] = {
    {"enumeration_by_name", PROTOCOL("<wsdovra:ProtocolName>OstrelLumo</wsdovra:ProtocolName>"), protocolName, "3"},
    {"enumeration_by_number", PROTOCOL("<wsdovra:ProtocolName> 3 </wsdovra:ProtocolName>"), protocolName, "3"},
    {"enumeration_number_outside_the_table", PROTOCOL("<wsdovra:ProtocolName>7</wsdovra:ProtocolName>"),
     protocolName, "7"},
    {"enumeration_name_in_other_case", PROTOCOL("<wsdovra:ProtocolName>ostrellumo</wsdovra:ProtocolName>"),
     protocolName, TypeError.c_str()},
    {"enumeration_empty", PROTOCOL("<wsdovra:ProtocolName></wsdovra:ProtocolName>"), protocolName, "0"},
    {"enumeration_too_large", PROTOCOL("<wsdovra:ProtocolName>4294967296</wsdovra:ProtocolName>"), protocolName,
     TypeError.c_str()},
    {"int_with_blanks", PROTOCOL("<wsdovra:ProtocolServicePort> 42 </wsdovra:ProtocolServicePort>"), servicePort,
     "42"},
    {"int_self_closed", PROTOCOL("<wsdovra:ProtocolServicePort/>"), servicePort, "0"},
    {"int_with_letters_after", PROTOCOL("<wsdovra:ProtocolServicePort>12abc</wsdovra:ProtocolServicePort>"),
     servicePort, TypeError.c_str()},
    {"int_of_a_narrower_type",
     PROTOCOL("<wsdovra:ProtocolServicePort xsi:type=\"xsd:short\">5</wsdovra:ProtocolServicePort>"), servicePort,
     "5"},
    {"int_typed_as_text",
     PROTOCOL("<wsdovra:ProtocolServicePort xsi:type=\"xsd:string\">5</wsdovra:ProtocolServicePort>"),
     servicePort, TypeError.c_str()},
    {"boolean_one", "<wsdovra:ExtendedRedirectInformation><wsdovra:AutoFullScreen>1</wsdovra:AutoFullScreen>"
                    "</wsdovra:ExtendedRedirectInformation>",
     autoFullScreen, "true"},
    {"boolean_empty", "<wsdovra:ExtendedRedirectInformation><wsdovra:AutoFullScreen></wsdovra:AutoFullScreen>"
                      "</wsdovra:ExtendedRedirectInformation>",
     autoFullScreen, "false"},
    {"boolean_two", "<wsdovra:ExtendedRedirectInformation><wsdovra:AutoFullScreen>2</wsdovra:AutoFullScreen>"
                    "</wsdovra:ExtendedRedirectInformation>",
     autoFullScreen, TypeError.c_str()},
    {"boolean_capitalised", "<wsdovra:ExtendedRedirectInformation><wsdovra:AutoFullScreen>True"
                            "</wsdovra:AutoFullScreen></wsdovra:ExtendedRedirectInformation>",
     autoFullScreen, TypeError.c_str()},
    {"short_out_of_range", EXTENSION("<wsdovra:Flags>40000</wsdovra:Flags>"), flags, TypeError.c_str()},
    {"short_self_closed", EXTENSION("<wsdovra:Flags/>"), flags, TypeError.c_str()},
    {"short_negative", EXTENSION("<wsdovra:Flags>-5</wsdovra:Flags>"), flags, "-5"},
    {"unsigned_int_minus_one",
     "<wsdovra:Policy><wsdovra:TimersGroupOverride>-1</wsdovra:TimersGroupOverride></wsdovra:Policy>",
     timersGroupOverride, "4294967295"},
    {"unsigned_int_empty", "<wsdovra:Policy><wsdovra:TimersGroupOverride/></wsdovra:Policy>", timersGroupOverride,
     "0"},
    {"unsigned_long_of_32_bits_too_large",
     "<wsdovra:GenericResult><wsdovra:Code>4294967296</wsdovra:Code></wsdovra:GenericResult>", resultCode,
     TypeError.c_str()},
    {"unsigned_long_of_64_bits_largest", EXTENSION("<wsdovra:EventStamp>18446744073709551615</wsdovra:EventStamp>"),
     eventStamp, "18446744073709551615"},
    {"unsigned_long_of_64_bits_with_letters_after", EXTENSION("<wsdovra:EventStamp>42 seconds</wsdovra:EventStamp>"),
     eventStamp, "42"},
    {"unsigned_long_of_64_bits_empty", EXTENSION("<wsdovra:EventStamp></wsdovra:EventStamp>"), eventStamp,
     TypeError.c_str()},
    {"long_of_32_bits", "<wsdovra:TIMEZONEINFORMATION><wsdovra:StandardBias>-2147483648</wsdovra:StandardBias>"
                        "</wsdovra:TIMEZONEINFORMATION>",
     standardBias, "-2147483648"},
    {"unsigned_short_too_large", "<wsdovra:SYSTEMTIME><wsdovra:Year>65536</wsdovra:Year></wsdovra:SYSTEMTIME>",
     year, TypeError.c_str()},
};

// Adds nothing to the base; it gives the parameterised suite its name and its parameter type.
class SimpleValue : public testing::TestWithParam<ValueCase>
{
};

TEST_P(SimpleValue, reads_as_the_client_always_has)
{
    // A new context for every case, so an error left by one value cannot show up in the result of
    // the next.
    Context soap;
    // The right side is a std::string, so the texts are compared and not the addresses of the
    // literals.
    EXPECT_EQ(GetParam().expected, GetParam().read(soap, GetParam().xml));
}

// The prefix and the case name make up the full test name, for example
// Texts/SimpleValue.reads_as_the_client_always_has/int_with_blanks, which can be used in a filter
// to run one row.
INSTANTIATE_TEST_SUITE_P(Texts, SimpleValue, testing::ValuesIn(ValueCases),
                         [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Can share its suite name with the TEST_P above because that one is registered with the prefix,
// as Texts/SimpleValue, and this one as plain SimpleValue.
TEST(SimpleValue, an_enumeration_number_outside_the_table_is_written_back_as_a_number)
{
    Context soap;
    // 7 has no name in the enumeration, yet the reader keeps it as a number, so the writer must
    // cope with a value it cannot look up.
    auto* p = ReadElement(soap, PROTOCOL("<wsdovra:ProtocolName>7</wsdovra:ProtocolName>"),
                          "wsdovra:ProtocolInformation", soap_get_wsdovra__ProtocolInformation);
    ASSERT_NE(nullptr, p);
    // The searched text starts at the end of the start tag, so attributes the writer may put on
    // the element don't matter.
    EXPECT_NE(std::string::npos,
              SoapTest::WriteElement(soap, *p, "wsdovra:ProtocolInformation").find(">7</wsdovra:ProtocolName>"));
}

// ---------------------------------------------------------------------------
// Assignment documents

TEST(AssignmentDocument, generation_three_is_read_in_any_order_with_repeats_skipped)
{
    Context soap;
    // The order is mixed on purpose. DocumentType comes last, PolicyType and RedirectName split
    // the DynamicPolicy entries, and RedirectName occurs three times: once properly, once inside
    // an unknown element and once as a repeat.
    auto* document = ReadElement(soap, R"(<wsdovra:RedirectDocument3>
        <wsdovra:Fault>none</wsdovra:Fault>
        <wsdovra:AssignmentList>
          <wsdovra:DynamicPolicy>a=1</wsdovra:DynamicPolicy>
          <wsdovra:PolicyType>Dynamic</wsdovra:PolicyType>
          <wsdovra:RedirectName>desk1</wsdovra:RedirectName>
          <wsdovra:DynamicPolicy>b=2</wsdovra:DynamicPolicy>
          <wsdovra:Unknown><wsdovra:RedirectName>inner</wsdovra:RedirectName></wsdovra:Unknown>
          <wsdovra:RedirectName>second</wsdovra:RedirectName>
          <wsdovra:DynamicPolicy>c=3</wsdovra:DynamicPolicy>
          <wsdovra:IsUsbDefault>true</wsdovra:IsUsbDefault>
        </wsdovra:AssignmentList>
        <wsdovra:AssignmentList xsi:nil="true"/>
        <wsdovra:DocumentType>Error</wsdovra:DocumentType>
      </wsdovra:RedirectDocument3>)",
                                 "wsdovra:RedirectDocument3", soap_get_wsdovra__RedirectDocument3);
    // An assertion and not an expectation, because the lines below dereference the pointer. The
    // error code is printed to tell why the read failed.
    ASSERT_NE(nullptr, document) << soap->error;
    // Stands after both list entries in the message, so it is found only if the reader goes on
    // looking for single members once a list has begun.
    EXPECT_EQ(wsdovra__RedirectDocumentType__Error, document->DocumentType);
    ASSERT_NE(nullptr, document->Fault);
    EXPECT_EQ("none", *document->Fault);
    // In this generation the list is a plain vector, so no roles means an empty one; the older
    // generations below use a pointer that stays null.
    EXPECT_TRUE(document->Roles.empty());
    // The nil entry counts. It takes a place in the vector as a null pointer, so code that walks
    // the list must check each entry before using it.
    ASSERT_EQ(2u, document->AssignmentList.size());
    EXPECT_EQ(nullptr, document->AssignmentList[1]);
    const wsdovra__ExtendedRedirectInformation& item = *document->AssignmentList[0];
    ASSERT_NE(nullptr, item.RedirectName);
    // For a single member the first occurrence wins. "second" is skipped as a repeat, and "inner"
    // must not leak out of the unknown element, which is skipped together with its children.
    EXPECT_EQ("desk1", *item.RedirectName);
    // A repeated member collects its occurrences in message order, even with other elements
    // between them. The parentheses around the vector keep the commas in its braces from splitting
    // the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"a=1", "b=2", "c=3"}), item.DynamicPolicy);
    EXPECT_EQ(wsdovra__PolicyType__Dynamic, item.PolicyType);
    EXPECT_TRUE(item.IsUsbDefault);
    // Optional members that don't occur stay null, which differs from an element that occurs and
    // is empty.
    EXPECT_EQ(nullptr, item.RedirectAddress);
    EXPECT_EQ(nullptr, item.FaultInformation);
    EXPECT_EQ(nullptr, item.Policy);
}

TEST(AssignmentDocument, older_generations_hold_roles_as_an_optional_list)
{
    Context soap;
    auto* none = ReadElement(soap, "<wsdovra:RedirectDocument><wsdovra:RedirectName>d</wsdovra:RedirectName>"
                                   "</wsdovra:RedirectDocument>",
                             "wsdovra:RedirectDocument", soap_get_wsdovra__RedirectDocument);
    ASSERT_NE(nullptr, none);
    // Here the list is itself optional: with no Roles element there is no vector at all, so
    // callers must test the pointer before asking for a size.
    EXPECT_EQ(nullptr, none->Roles);
    // Members held by value have no way to say "absent" and fall back to a default: 0 for the
    // port, RedirectDocument for the type.
    EXPECT_EQ(0, none->RedirectPort);
    EXPECT_EQ(wsdovra__RedirectDocumentType__RedirectDocument, none->DocumentType);

    // The roles come in runs, broken by a Policy and holding a nil entry, to show that the reader
    // goes on adding to the vector it made for the first role.
    auto* runs = ReadElement(soap, R"(<wsdovra:RedirectDocument2>
        <wsdovra:Roles><wsdovra:Name>A</wsdovra:Name><wsdovra:Public> False </wsdovra:Public></wsdovra:Roles>
        <wsdovra:Roles><wsdovra:Name>B</wsdovra:Name></wsdovra:Roles>
        <wsdovra:Policy O="1"/>
        <wsdovra:Roles xsi:nil="true"/>
        <wsdovra:Roles><wsdovra:Name>C</wsdovra:Name></wsdovra:Roles>
        <wsdovra:Policy O="2"/>
      </wsdovra:RedirectDocument2>)",
                             "wsdovra:RedirectDocument2", soap_get_wsdovra__RedirectDocument2);
    ASSERT_NE(nullptr, runs);
    ASSERT_NE(nullptr, runs->Roles);
    // A, B, the nil entry and C make four, although a Policy stands between B and the nil entry.
    ASSERT_EQ(4u, runs->Roles->size());
    EXPECT_EQ("A", *(*runs->Roles)[0]->Name);
    // Public is a text and not a boolean, so its blanks and capital letter come through untouched.
    // Read as a boolean, the capital alone would be a type error, as "True" is in the table above.
    EXPECT_EQ(" False ", *(*runs->Roles)[0]->Public);
    EXPECT_EQ("B", *(*runs->Roles)[1]->Name);
    EXPECT_EQ(nullptr, (*runs->Roles)[2]);
    EXPECT_EQ("C", *(*runs->Roles)[3]->Name);
    ASSERT_NE(nullptr, runs->Policy);
    // The second Policy, with O="2", is skipped as a repeat and does not overwrite the first.
    EXPECT_EQ(1, runs->Policy->O);
    EXPECT_EQ(nullptr, runs->Protocols);
}

// ---------------------------------------------------------------------------
// Policies

TEST(PolicyDocument, an_empty_policy_has_every_default)
{
    Context soap;
    auto* policy = ReadElement(soap, "<wsdovra:Policy/>", "wsdovra:Policy", soap_get_wsdovra__Policy);
    ASSERT_NE(nullptr, policy);
    // Flags and enumerations are values and take 0 or Automatic; the settings themselves are
    // pointers and stay null, so "not in the policy" can be told from "set to zero".
    EXPECT_EQ(0, policy->O);
    EXPECT_EQ(wsdovra__SessionProtocol__Automatic, policy->Protocol);
    EXPECT_EQ(0u, policy->TimersGroupOverride);
    EXPECT_EQ(nullptr, policy->Compression);
    EXPECT_EQ(nullptr, policy->Display);
    EXPECT_EQ(nullptr, policy->RunExec);
    EXPECT_EQ(nullptr, policy->ErrorTimeout);
}

TEST(PolicyDocument, reads_values_flags_and_unqualified_children_in_any_order)
{
    Context soap;
    // Each oddity here has to be passed over without losing its neighbours: an attribute nobody
    // knows, an unknown element with a known one inside, and elements from another namespace. The
    // settings themselves come in no fixed order.
    auto* policy = ReadElement(soap, R"(<wsdovra:Policy O="1" Extra="x">
        <wsdovra:Compression V="1"/>
        <wsdovra:Redirect PrintersO="1" SmartcardsO="0"><Smartcards>4</Smartcards><Ports>3</Ports>
          <x:Drives xmlns:x="urn:elsewhere">2</x:Drives><wsdovra:Printers>1</wsdovra:Printers></wsdovra:Redirect>
        <wsdovra:Display FS="1" X="1280" Y="1024" Depth="65560" Stretch="0" O="1"/>
        <wsdovra:RunExec O="1"/>
        <wsdovra:RunDirectory O="0"><V xmlns="urn:elsewhere">/home</V></wsdovra:RunDirectory>
        <wsdovra:Future><wsdovra:Compression V="9"/></wsdovra:Future>
        <x:Compression xmlns:x="urn:elsewhere" V="8"/>
        <wsdovra:Protocol>OstrelLumo</wsdovra:Protocol>
        <wsdovra:ErrorTimeout>30000</wsdovra:ErrorTimeout>
        <wsdovra:WarningColor></wsdovra:WarningColor>
      </wsdovra:Policy>)",
                               "wsdovra:Policy", soap_get_wsdovra__Policy);
    ASSERT_NE(nullptr, policy) << soap->error;
    EXPECT_EQ(1, policy->O);
    ASSERT_NE(nullptr, policy->Compression);
    // Neither the 9 inside the unknown Future element nor the 8 on the Compression of another
    // namespace may replace this value.
    EXPECT_EQ(1, policy->Compression->V);
    // O is not given on this element and so falls back to 0, although the policy around it has
    // O="1".
    EXPECT_EQ(0, policy->Compression->O);
    ASSERT_NE(nullptr, policy->Redirect);
    // The message holds the four in the reverse order, with 4 for Smartcards down to 1 for
    // Printers, so a mix-up by position would show. Their prefixes vary too: two have none, Drives
    // has one from another namespace and Printers has the usual one, and all are accepted.
    EXPECT_EQ(1, policy->Redirect->Printers);
    EXPECT_EQ(2, policy->Redirect->Drives);
    EXPECT_EQ(3, policy->Redirect->Ports);
    EXPECT_EQ(4, policy->Redirect->Smartcards);
    // The flags with O at the end are attributes of Redirect, while the values of the same names
    // are child elements. DrivesO is not given and reads as 0.
    EXPECT_EQ(1, policy->Redirect->PrintersO);
    EXPECT_EQ(0, policy->Redirect->DrivesO);
    ASSERT_NE(nullptr, policy->Display);
    // Above 65535, so the attribute must be held in more than 16 bits.
    EXPECT_EQ(65560, policy->Display->Depth);
    ASSERT_NE(nullptr, policy->RunExec);
    // V is a string by value, so an element without a V gives an empty text where a pointer member
    // would be null.
    EXPECT_EQ("", policy->RunExec->V);
    EXPECT_EQ(1, policy->RunExec->O);
    ASSERT_NE(nullptr, policy->RunDirectory);
    // V is a child element here and not an attribute as on Compression, and it is matched although
    // it stands in another namespace.
    EXPECT_EQ("/home", policy->RunDirectory->V);
    EXPECT_EQ(wsdovra__SessionProtocol__OstrelLumo, policy->Protocol);
    ASSERT_NE(nullptr, policy->ErrorTimeout);
    // Kept as text in the message type; turning it into a number is left to the code that uses it.
    EXPECT_EQ("30000", *policy->ErrorTimeout);
    ASSERT_NE(nullptr, policy->WarningColor);
    // An empty element gives an empty text and not null, so "present but empty" stays different
    // from "absent".
    EXPECT_EQ("", *policy->WarningColor);
}

TEST(PolicyDocument, a_malformed_policy_fails_the_read)
{
    const struct
    {
        const char* xml;
        // The exact code matters, not just the failure: a bad number in an attribute is a type
        // error, both on the policy and on a child. Unknown children are skipped elsewhere, but an
        // unexpected SOAP-ENV element is not, and the third case ends in a tag mismatch.
        int error;
    } cases[] = {
        {"<wsdovra:Policy O=\"one\"/>", SOAP_TYPE},
        {"<wsdovra:Policy><wsdovra:Compression V=\"1x\"/></wsdovra:Policy>", SOAP_TYPE},
        {"<wsdovra:Policy><wsdovra:Keys xsi:type=\"wsdovra:Other\" V=\"1\"/><SOAP-ENV:Body/></wsdovra:Policy>",
         SOAP_TAG_MISMATCH},
    };
    for (const auto& c : cases) {
        // Made inside the loop, so that the code checked below can only come from this document.
        Context soap;
        EXPECT_EQ(nullptr, ReadElement(soap, c.xml, "wsdovra:Policy", soap_get_wsdovra__Policy)) << c.xml;
        EXPECT_EQ(c.error, soap->error) << c.xml;
    }
}

// ---------------------------------------------------------------------------
// Texts and references

TEST(TextElement, decodes_utf8_and_references_into_narrow_and_wide_texts)
{
    Context soap;
    // Mixes the three ways a character can arrive: é as the two UTF-8 bytes C3 A9, é again as the
    // decimal reference 233, and the euro sign as the hexadecimal reference 20AC. The blanks at
    // both ends are part of the text.
    auto* role = ReadElement(soap, "<wsdovra:RoleEntry><wsdovra:Name>  caf\xc3\xa9 &amp; &#233;&#x20AC; </wsdovra:Name>"
                                   "<wsdovra:Description></wsdovra:Description>"
                                   "<wsdovra:Public xsi:nil=\"true\"/></wsdovra:RoleEntry>",
                             "wsdovra:RoleEntry", soap_get_wsdovra__RoleEntry);
    ASSERT_NE(nullptr, role);
    ASSERT_NE(nullptr, role->Name);
    // A narrow text holds one byte per character. Both forms of é become E9, and the euro sign,
    // U+20AC, keeps just its low byte AC, so characters above U+00FF are lost in these members.
    // Blanks are not trimmed.
    EXPECT_EQ("  caf\xe9 & \xe9\xac ", *role->Name);
    ASSERT_NE(nullptr, role->Description);
    // An empty element and a nil one differ: the first gives an empty text, the second leaves the
    // pointer null.
    EXPECT_EQ("", *role->Description);
    EXPECT_EQ(nullptr, role->Public);

    auto* user = ReadElement(soap, "<wsdovra:EventUser><wsdovra:UserName>caf\xc3\xa9 &#8364;</wsdovra:UserName>"
                                   "</wsdovra:EventUser>",
                             "wsdovra:EventUser", soap_get_wsdovra__EventUser);
    ASSERT_NE(nullptr, user);
    ASSERT_NE(nullptr, user->UserName);
    // Wide members keep the whole code point, so the euro sign (8364, which is 20AC in
    // hexadecimal) survives here and was cut in the narrow text above.
    EXPECT_EQ(L"caf\u00e9 \u20ac", *user->UserName);
    EXPECT_EQ(wsdovra__SessionProtocol__Automatic, user->Protocol);
}

TEST(TextElement, a_text_typed_as_another_type_fails_and_a_class_type_is_ignored)
{
    Context soap;
    EXPECT_EQ(nullptr, ReadElement(soap, "<wsdovra:RoleEntry><wsdovra:Name xsi:type=\"xsd:int\">1</wsdovra:Name>"
                                         "</wsdovra:RoleEntry>",
                                   "wsdovra:RoleEntry", soap_get_wsdovra__RoleEntry));
    // The declared type is checked even though "1" would be a perfectly good text.
    EXPECT_EQ(SOAP_TYPE, soap->error);

    // A second context, because the first is left in its error state by the failed read.
    Context other;
    // For a class the declared type does not decide: the element is read as the type its place in
    // the message calls for, and its children are found as usual.
    auto* list = ReadElement(other, "<wsdovra:ProtocolsListObject><wsdovra:ProtocolsList xsi:type=\"wsdovra:Other\">"
                                    "<wsdovra:ProtocolServicePort>1</wsdovra:ProtocolServicePort>"
                                    "</wsdovra:ProtocolsList></wsdovra:ProtocolsListObject>",
                             "wsdovra:ProtocolsListObject", soap_get_wsdovra__ProtocolsListObject);
    ASSERT_NE(nullptr, list) << other->error;
    ASSERT_EQ(1u, list->ProtocolsList.size());
    EXPECT_EQ(1, list->ProtocolsList[0]->ProtocolServicePort);
}

// A response body of the test service, read through the generated call.
int callWithBody(const std::string& body, struct soap* soap, _wsdovra__RequestRedirectL3Response* response)
{
    // The body goes into the same script line as the instruction, so the callers join it from
    // literals without line breaks. The service stays alive until this function returns, which
    // covers the whole call.
    auto service = SoapTest::StartService("on RequestRedirectL3 body " + body + "\n");
    _wsdovra__RequestRedirectL3 request;
    // Puts the members at their defaults before the call writes them out.
    request.soap_default(soap);
    // The temporary URL string lives until the end of this full expression, so its c_str() is
    // valid for the duration of the call.
    return soap_call___wsdovra__RequestRedirectL3(soap, SoapTest::AllocationUrl(*service).c_str(), "urn:test",
                                                  &request, response);
}

TEST(Reference, an_href_is_filled_from_the_element_with_its_id_and_a_missing_id_fails)
{
    Context soap;
    _wsdovra__RequestRedirectL3Response result;
    // The document is a sibling that follows the response element, so when the reader meets the
    // href its target has not been read yet. The pointer can be filled only once the rest of the
    // body has been parsed, which is why this goes through a whole call and not through
    // ReadElement.
    ASSERT_EQ(SOAP_OK, callWithBody("<wsdovra:RequestRedirectL3Response><wsdovra:RequestRedirectL3Result "
                                    "href=\"#doc\"/></wsdovra:RequestRedirectL3Response><wsdovra:RedirectDocument3 "
                                    "id=\"doc\"><wsdovra:DocumentType>RoleDocument</wsdovra:DocumentType>"
                                    "<wsdovra:Roles><wsdovra:Name>A</wsdovra:Name></wsdovra:Roles>"
                                    "</wsdovra:RedirectDocument3>",
                                    soap, &result));
    ASSERT_NE(nullptr, result.RequestRedirectL3Result);
    EXPECT_EQ(wsdovra__RedirectDocumentType__RoleDocument, result.RequestRedirectL3Result->DocumentType);
    ASSERT_EQ(1u, result.RequestRedirectL3Result->Roles.size());
    EXPECT_EQ("A", *result.RequestRedirectL3Result->Roles[0]->Name);

    // No element has this id, so the pointer could never be filled. The call reports that as an
    // error of its own and does not hand back a null result as success.
    EXPECT_EQ(SOAP_MISSING_ID, callWithBody("<wsdovra:RequestRedirectL3Response><wsdovra:RequestRedirectL3Result "
                                            "href=\"#nothing\"/></wsdovra:RequestRedirectL3Response>",
                                            soap, &result));
}

// ---------------------------------------------------------------------------
// Management API and event reports

TEST(ManagementResponse, reads_lists_missing_results_and_exact_names)
{
    Context soap;
    auto* commands = ReadElement(soap, "<tarnixapi:DoCommandLogoffResponse><tarnixapi:DoCommandLogoffResult/>"
                                       "</tarnixapi:DoCommandLogoffResponse>",
                                 "tarnixapi:DoCommandLogoffResponse", soap_get__tarnixapi__DoCommandLogoffResponse);
    ASSERT_NE(nullptr, commands);
    ASSERT_NE(nullptr, commands->DoCommandLogoffResult);
    // An empty result element still yields an object, whose list is empty. Compare the layouts
    // below, where the result element is absent and the pointer is null; callers have to handle
    // both.
    EXPECT_TRUE(commands->DoCommandLogoffResult->Returns.empty());

    auto* layouts = ReadElement(soap, "<tarnixapi:RequestMonitorLayoutIDsResponse/>",
                                "tarnixapi:RequestMonitorLayoutIDsResponse",
                                soap_get__tarnixapi__RequestMonitorLayoutIDsResponse);
    ASSERT_NE(nullptr, layouts);
    EXPECT_EQ(nullptr, layouts->RequestMonitorLayoutIDsResult);

    auto* list = ReadElement(soap, "<tarnixapi:MLOInformationList><tarnixapi:MLOList><tarnixapi:IsDefault>1"
                                   "</tarnixapi:IsDefault></tarnixapi:MLOList></tarnixapi:MLOInformationList>",
                             "tarnixapi:MLOInformationList", soap_get_tarnixapi__MLOInformationList);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1u, list->MLOList.size());
    // An entry with a single member is still an entry: the others stay at their defaults, null for
    // a text.
    EXPECT_EQ(nullptr, list->MLOList[0]->Name);
    EXPECT_EQ(1, list->MLOList[0]->IsDefault);

    // "UserId" is the commands' spelling; the credentials want "UserID".
    auto* credentials = ReadElement(soap, "<tarnixapi:CredentialsInformation><tarnixapi:UserId>a</tarnixapi:UserId>"
                                          "<tarnixapi:UserID>b</tarnixapi:UserID></tarnixapi:CredentialsInformation>",
                                    "tarnixapi:CredentialsInformation", soap_get_tarnixapi__CredentialsInformation);
    ASSERT_NE(nullptr, credentials);
    ASSERT_NE(nullptr, credentials->UserID);
    // Names are compared with their case, so "UserId" is skipped as unknown. A comparison that
    // ignored case would stop at the first match and give "a".
    EXPECT_EQ("b", *credentials->UserID);
}

TEST(EventResponse, reads_an_empty_result_and_lists_in_message_order)
{
    Context soap;
    auto* result = ReadElement(soap, "<wsdovra:GenericResult/>", "wsdovra:GenericResult",
                               soap_get_wsdovra__GenericResult);
    ASSERT_NE(nullptr, result);
    // Description is a wide text held by value, so its absence shows as an empty text and there is
    // no pointer to test.
    EXPECT_EQ(L"", result->Description);
    EXPECT_EQ(0u, result->Code);

    // Hostname occurs on both sides of the list, so the list must not stop the reader from
    // recognising the second one as a repeat.
    auto* detail = ReadElement(soap, "<wsdovra:EventDetail><wsdovra:Hostname>one</wsdovra:Hostname>"
                                     "<wsdovra:RoleList><wsdovra:Role>b</wsdovra:Role><wsdovra:Role>a</wsdovra:Role>"
                                     "</wsdovra:RoleList><wsdovra:Hostname>two</wsdovra:Hostname>"
                                     "</wsdovra:EventDetail>",
                               "wsdovra:EventDetail", soap_get_wsdovra__EventDetail);
    ASSERT_NE(nullptr, detail);
    ASSERT_NE(nullptr, detail->Hostname);
    EXPECT_EQ(L"one", *detail->Hostname);
    ASSERT_NE(nullptr, detail->RoleList);
    // The roles are in neither alphabetical nor reverse-read order by accident: "b" comes first in
    // the message and has to stay first.
    EXPECT_EQ((std::vector<std::wstring>{L"b", L"a"}), detail->RoleList->Role);
}

} // namespace
