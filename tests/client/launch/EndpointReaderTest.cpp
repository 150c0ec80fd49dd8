// The receiver's endpoint line as the client reads it: which lines carry a
// proxy, and what the accessors take from the proxy text, including the
// defaults when a marker is missing or the text ends where a value would
// start.

#include "IceTralvicEndpoint.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the raw line fed to the parser and what each accessor must return
// afterwards. The string fields are filled for invalid lines too, because the accessors still
// answer from whatever text was kept.
struct EndpointCase
{
    const char* name;
    std::string line;
    bool valid;
    // Port is text, not a number: everything after the port marker counts, so "-p 44989 -t 60000"
    // is expected as "44989 -t 60000".
    std::string proxy, identity, protocol, host, port;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EndpointCase; failures then show the case name instead of a raw dump of the struct.
void PrintTo(const EndpointCase& c, std::ostream* out)
{
    *out << c.name;
}

class EndpointLine : public ::testing::TestWithParam<EndpointCase>
{
};

TEST_P(EndpointLine, yields_the_proxy_and_its_parts)
{
    const EndpointCase& c = GetParam();
    IceTralvicEndpoint endpoint;
    // Set before parsing so that the last expectation can tell whether ParseLine touched it.
    endpoint.m_InstallDirectory = "/opt/x/tralvic";
    endpoint.ParseLine(c.line);
    EXPECT_EQ(c.valid, endpoint.IsValid());
    EXPECT_EQ(c.proxy, endpoint.GetProxyString());
    EXPECT_EQ(c.identity, endpoint.GetIdentity());
    EXPECT_EQ(c.protocol, endpoint.GetProtocol());
    EXPECT_EQ(c.host, endpoint.GetHost());
    EXPECT_EQ(c.port, endpoint.GetPort());
    EXPECT_EQ(c.protocol + " -h " + c.host, endpoint.GetAdapterEndpoint());
    EXPECT_EQ("/opt/x/tralvic", endpoint.m_InstallDirectory) << "parsing leaves the install directory alone";
}

const std::string Id = "CC6234D7-E8D4-445C-BD3E-DAD0DFCE95B7";

// A valid value runs from the first quote to the last, so K="a "b" -t:tcp" yields a "b" -t:tcp.
// Without a closing quote or an equals sign the whole line is kept as the proxy. The identity ends
// at the first blank, even inside quotes. A text ending in "-h" gives the default host, but "-h "
// gives an empty one. Case names become test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, EndpointLine,
    ::testing::Values(
        EndpointCase{"receiver_ssl_line", "TralvicAutomation.Proxy=\"" + Id + " -t:ssl -h 127.0.0.1 -p 4063\"", true,
                     Id + " -t:ssl -h 127.0.0.1 -p 4063", Id, "ssl", "127.0.0.1", "4063"},
        // What our receiver writes: encoding 1.0 between the mode and the endpoint,
        // and a time-out after the port, which the port keeps.
        EndpointCase{"encoding_option_and_timeout",
                     "TralvicAutomation.Proxy=\"" + Id + " -t -e 1.0:ssl -h 127.0.0.1 -p 44989 -t 60000\"", true,
                     Id + " -t -e 1.0:ssl -h 127.0.0.1 -p 44989 -t 60000", Id, "ssl", "127.0.0.1",
                     "44989 -t 60000"},
        // Ice's parser reads the proxy: a quoted identity may hold ':' and "-t:".
        EndpointCase{"quoted_identity_holding_a_colon",
                     "TralvicAutomation.Proxy=\"\"desk:tcp -t:tcp\" -t -e 1.0:ssl -h 127.0.0.1 -p 4063\"", true,
                     "\"desk:tcp -t:tcp\" -t -e 1.0:ssl -h 127.0.0.1 -p 4063", "\"desk:tcp", "ssl", "127.0.0.1",
                     "4063"},
        EndpointCase{"unterminated_quote", "TralvicAutomation.Proxy=\"id -t:ssl -h 10.0.0.1", false,
                     "TralvicAutomation.Proxy=\"id -t:ssl -h 10.0.0.1", "TralvicAutomation.Proxy=\"id", "ssl",
                     "10.0.0.1", "10000"},
        EndpointCase{"no_equals", "TralvicAutomation.Proxy", false, "TralvicAutomation.Proxy",
                     "TralvicAutomation.Proxy", "tcp", "127.0.0.1", "10000"},
        EndpointCase{"empty_quoted_value", "TralvicAutomation.Proxy=\"\"", true, "", "", "tcp", "127.0.0.1", "10000"},
        EndpointCase{"no_transport", "K=\"id -h 10.1.1.1\"", true, "id -h 10.1.1.1", "id", "tcp", "10.1.1.1",
                     "10000"},
        EndpointCase{"quote_inside_value", "K=\"a \"b\" -t:tcp\"", true, "a \"b\" -t:tcp", "a", "tcp", "127.0.0.1",
                     "10000"},
        EndpointCase{"ends_in_host_marker", "K=\"id -t:ssl -h\"", true, "id -t:ssl -h", "id", "ssl", "127.0.0.1",
                     "10000"},
        EndpointCase{"host_marker_and_one_blank", "K=\"id -t:ssl -h \"", true, "id -t:ssl -h ", "id", "ssl", "",
                     "10000"}),
    [](const ::testing::TestParamInfo<EndpointCase>& info) { return std::string(info.param.name); });

TEST(EndpointReader, a_later_line_replaces_everything_and_clear_keeps_the_validity)
{
    IceTralvicEndpoint endpoint;
    endpoint.ParseLine("K=\"id -t:ssl -h 127.0.0.1 -p 1\"");
    // Starting from ssl matters: tcp is the default, so the later IsTcp check shows that the old
    // proxy is gone.
    ASSERT_TRUE(endpoint.IsSsl());
    endpoint.ParseLine("half a line");
    EXPECT_FALSE(endpoint.IsValid());
    EXPECT_TRUE(endpoint.IsTcp());
    // Makes the endpoint valid again; after the half line it was invalid, and Clear keeping the
    // flag could not be told from Clear resetting it.
    endpoint.ParseLine("K=\"id -t:ssl -h 127.0.0.1 -p 1\"");
    endpoint.Clear();
    // Validity therefore does not imply a proxy text: after Clear the flag is still true while the
    // string is empty.
    EXPECT_TRUE(endpoint.IsValid());
    EXPECT_EQ("", endpoint.GetProxyString());
}

} // namespace
