/*
 * Checks the rewriting of Ice proxies: new hosts and ports, endpoints copied onto or filtered by
 * the local address of a connection, and published endpoints put in front. A builder is given a
 * proxy, then its add calls, and buildProxy() last returns the result. Where results are compared
 * as text, the expected text first passes through normal(), so both sides have the form the
 * communicator prints. Tests that need a connection's address open a real one over loopback with
 * connectTo().
 */
#include "IceProxyBuilder.h"
#include "IceProxyText.h"
#include "LogCapture.h"
#include "TestCommunicator.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

using namespace ZyrUtilities;
using TestSupport::TestCommunicator;
using TestSupport::Transport;

namespace {

// A client communicator with IceSSL loaded, so that ssl endpoints parse, and a
// server communicator to open real loopback connections to.
class ProxyBuilderTest : public ::testing::Test
{
protected:
    ProxyBuilderTest() : m_client(Transport::Ssl), m_server(Transport::Tcp) {}

    // Ice returns a null proxy for an empty text, and normal() would dereference it, so the text
    // must not be empty.
    Ice::ObjectPrx proxy(const std::string& text) { return m_client.get()->stringToProxy(text); }
    // The text a proxy of this text has after a round trip through the communicator.
    std::string normal(const std::string& text) { return proxy(text)->ice_toString(); }

    // A live connection from the client to a loopback adapter on host.
    Ice::ConnectionPtr connectTo(const std::string& host)
    {
        // With an empty name Ice makes up a unique one, so a test can call this twice without a
        // name clash.
        Ice::ObjectAdapterPtr adapter =
            m_server.get()->createObjectAdapterWithEndpoints("", m_server.loopbackEndpoints(host));
        // The adapter takes connections once it is activated; without this the client below would
        // not get one.
        adapter->activate();
        Ice::ObjectPrx target = adapter->createProxy(Ice::stringToIdentity("target"));
        // The proxy crosses over as text because it belongs to the server's communicator; parsed
        // again, it belongs to the client, which then opens the connection. No servant is needed
        // for "target", since no operation is called on it.
        return m_client.get()->stringToProxy(target->ice_toString())->ice_getConnection();
    }

    TestCommunicator m_client;
    TestCommunicator m_server;
};

} // namespace

TEST_F(ProxyBuilderTest, builder_without_transforms_returns_its_proxy)
{
    Ice::ObjectPrx original = proxy("ident:tcp -h 10.0.0.1 -p 4000");
    EXPECT_EQ(IceProxyBuilder(original).buildProxy(), original);
}

TEST_F(ProxyBuilderTest, replace_host_and_port_rewrites_every_endpoint_and_keeps_options)
{
    struct Case {
        std::string in, host, port, out;
    };
    // A -t before the first colon belongs to the proxy, while "-t 5000" is the timeout of an
    // endpoint; both must survive. An IPv6 host is passed bare and comes out quoted, because a
    // plain colon separates endpoints. In the last case the quoted identity itself contains "-h
    // x:y" and must stay untouched.
    const Case cases[] = {
        {"ident -t:ssl -h 10.0.0.1 -p 4000 -t 5000:tcp -h 10.0.0.2 -p 4001", "sender.example", "42966",
         "ident -t:ssl -h sender.example -p 42966 -t 5000:tcp -h sender.example -p 42966"},
        {"ident:tcp -h \"::1\" -p 4000 -t 500", "10.1.2.3", "7", "ident:tcp -h 10.1.2.3 -p 7 -t 500"},
        {"ident:ssl -h 10.0.0.1 -p 4000", "::1", "5", "ident:ssl -h \"::1\" -p 5"},
        {"\"id -h x:y\":tcp -h 10.0.0.1 -p 4000", "h2", "9", "\"id -h x:y\":tcp -h h2 -p 9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IceProxyBuilder::replaceHostAndPort(proxy(c.in), c.host, c.port)->ice_toString(),
                  normal(c.out))
            << c.in;
    // Here the port is passed as a number, whereas the cases above pass it as text.
    EXPECT_EQ(IceProxyBuilder::replaceHostAndPort(proxy("SenderImpl:ssl -h a -p 1:tcp -h b -p 2"), "host",
                                                  42966u)
                  ->ice_toString(),
              normal("SenderImpl:ssl -h host -p 42966:tcp -h host -p 42966"));
}

TEST_F(ProxyBuilderTest, replace_host_and_port_refuses_hosts_and_ports_that_would_add_options)
{
    // Host and port end up inside proxy text, where a blank or a quote would change how the rest
    // is parsed: "host -p 1" would bring its own port option. Empty values are refused too, as is
    // 65536, one past the highest port.
    Ice::ObjectPrx p = proxy("ident:tcp -h 10.0.0.1 -p 4000");
    EXPECT_THROW(IceProxyBuilder::replaceHostAndPort(p, "host -p 1", "4000"), Ice::ProxyParseException);
    EXPECT_THROW(IceProxyBuilder::replaceHostAndPort(p, "", "4000"), Ice::ProxyParseException);
    EXPECT_THROW(IceProxyBuilder::replaceHostAndPort(p, "h\"", "4000"), Ice::ProxyParseException);
    EXPECT_THROW(IceProxyBuilder::replaceHostAndPort(p, "host", "4000 -t 1"), Ice::ProxyParseException);
    EXPECT_THROW(IceProxyBuilder::replaceHostAndPort(p, "host", "65536"), Ice::ProxyParseException);
    EXPECT_THROW(IceProxyBuilder::replaceHostAndPort(p, "host", ""), Ice::ProxyParseException);
}

TEST(ConnectionDescription, reads_the_address_before_the_port_for_ipv4_and_ipv6)
{
    struct Case {
        std::string description, local, remote;
    };
    const Case cases[] = {
        {"local address = 10.0.0.5:50012\nremote address = 10.0.0.9:42966", "10.0.0.5", "10.0.0.9"},
        {"local address = ::1:37550\nremote address = fe80::1%lo:42535", "::1", "fe80::1%lo"},
        {"local address = [2001:db8::7]:1\nremote address = [::1]:2", "2001:db8::7", "::1"},
        {"no labels here: 1", "", ""},
        {"local address = 10.0.0.5\nremote address = <not connected>", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IceProxyText::addressFromDescription(c.description, "local address = "), c.local)
            << c.description;
        EXPECT_EQ(IceProxyText::addressFromDescription(c.description, "remote address = "), c.remote)
            << c.description;
    }
}

TEST_F(ProxyBuilderTest, reads_local_and_remote_address_of_live_ipv4_and_ipv6_connections)
{
    Ice::ConnectionPtr v4 = connectTo("127.0.0.1");
    EXPECT_EQ(IceProxyBuilder::getLocalIpAddressFromConnection(v4), "127.0.0.1");
    EXPECT_EQ(IceProxyBuilder::getRemoteIpAddressFromConnection(v4), "127.0.0.1");

    Ice::ConnectionPtr v6;
    try {
        v6 = connectTo("::1");
    } catch (const Ice::Exception&) {
        // Leaves the test at this point, with the IPv4 checks already done.
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    EXPECT_EQ(IceProxyBuilder::getLocalIpAddressFromConnection(v6), "::1");
    EXPECT_EQ(IceProxyBuilder::getRemoteIpAddressFromConnection(v6), "::1");
    // A null connection ends in the exception of the Ice handle, not in an empty address.
    EXPECT_THROW(IceProxyBuilder::getLocalIpAddressFromConnection(nullptr), IceUtil::NullHandleException);
}

TEST_F(ProxyBuilderTest, replace_address_keeps_only_the_first_endpoint_with_the_new_host)
{
    IceProxyBuilder builder(proxy("ident -t:ssl -h 10.0.0.1 -p 4000 -t 5000:tcp -h 10.0.0.1 -p 4001"));
    // The ssl endpoint keeps its transport, port 4000 and timeout 5000 and gets the new host. The
    // tcp endpoint is dropped, although it had the same old host.
    builder.addReplaceAddress("192.168.1.7");
    EXPECT_EQ(builder.buildProxy()->ice_toString(), normal("ident -t:ssl -h 192.168.1.7 -p 4000 -t 5000"));

    IceProxyBuilder v6(proxy("ident:tcp -h 10.0.0.1 -p 4000"));
    v6.addReplaceAddress("::1");
    EXPECT_EQ(v6.buildProxy()->ice_toString(), normal("ident:tcp -h \"::1\" -p 4000"));
}

TEST_F(ProxyBuilderTest, insert_and_append_local_address_copy_endpoints_onto_the_local_address)
{
    Ice::ConnectionPtr connection = connectTo("127.0.0.1");

    IceProxyBuilder insert(proxy("ident -t:ssl -h 10.0.0.1 -p 4000"));
    insert.addInsertLocalAddress(connection);
    EXPECT_EQ(insert.buildProxy()->ice_toString(),
              normal("ident -t:ssl -h 127.0.0.1 -p 4000:ssl -h 10.0.0.1 -p 4000"));

    // With two endpoints the copy is made from the last one, so it carries ssl, port 4001 and
    // timeout 5, and goes to the end. The inserted copy above goes to the front.
    IceProxyBuilder append(proxy("ident:tcp -h 10.0.0.1 -p 4000:ssl -h 10.0.0.2 -p 4001 -t 5"));
    append.addAppendLocalAddress(connection);
    EXPECT_EQ(append.buildProxy()->ice_toString(),
              normal("ident:tcp -h 10.0.0.1 -p 4000:ssl -h 10.0.0.2 -p 4001 -t 5:ssl -h 127.0.0.1 -p 4001 -t 5"));
}

TEST_F(ProxyBuilderTest, insert_and_append_compare_whole_hosts_not_substrings)
{
    Ice::ConnectionPtr connection = connectTo("127.0.0.1");
    Ice::ObjectPrx named = proxy("ident:tcp -h 127.0.0.1 -p 4000");
    Ice::ObjectPrx longer = proxy("ident:tcp -h 127.0.0.12 -p 4000");
    for (int insert = 0; insert < 2; ++insert) {
        IceProxyBuilder same(named), other(longer);
        if (insert) {
            same.addInsertLocalAddress(connection);
            other.addInsertLocalAddress(connection);
        } else {
            same.addAppendLocalAddress(connection);
            other.addAppendLocalAddress(connection);
        }
        EXPECT_EQ(same.buildProxy(), named);
        EXPECT_EQ(other.buildProxy()->ice_getEndpoints().size(), 2u);
    }
}

TEST_F(ProxyBuilderTest, local_connection_filter_keeps_the_endpoints_on_the_local_address_only)
{
    Ice::ConnectionPtr connection = connectTo("127.0.0.1");
    // The capture has to let DEBUG lines through, because the check on the kept endpoint reads
    // one.
    TestSupport::LogCapture log(5);

    IceProxyBuilder mixed(proxy("ident:tcp -h 10.0.0.1 -p 1:tcp -h 127.0.0.1 -p 2:tcp -h 127.0.0.12 -p 3"));
    mixed.addLocalConnectionFilter(connection);
    EXPECT_EQ(mixed.buildProxy()->ice_toString(), normal("ident:tcp -h 127.0.0.1 -p 2"));
    EXPECT_TRUE(log.contains("DEBUG - IceProxyLocalConnectionFilter::transform: keeping endpoint tcp -h 127.0.0.1 -p 2"));

    IceProxyBuilder none(proxy("ident:tcp -h 10.0.0.1 -p 1"));
    none.addLocalConnectionFilter(connection);
    // When no endpoint matches, the result has none at all; the filter does not fall back to the
    // original list.
    EXPECT_TRUE(none.buildProxy()->ice_getEndpoints().empty());
}

TEST_F(ProxyBuilderTest, published_endpoints_go_in_front_and_ordered_selection_is_set)
{
    IceProxyBuilder empty(proxy("ident:tcp -h 10.0.0.1 -p 1"));
    empty.addPublishedEndpoints("");
    EXPECT_EQ(empty.buildProxy()->ice_toString(), normal("ident:tcp -h 10.0.0.1 -p 1"));

    // A proxy without endpoints gets the published one as its sole endpoint.
    IceProxyBuilder none(proxy("ident"));
    none.addPublishedEndpoints("tcp -h 10.0.0.2 -p 2");
    EXPECT_EQ(none.buildProxy()->ice_toString(), normal("ident:tcp -h 10.0.0.2 -p 2"));

    IceProxyBuilder chain(proxy("ident:tcp -h 10.0.0.1 -p 1"));
    chain.addPublishedEndpoints("tcp -h 10.0.0.2 -p 2");
    // Ice picks endpoints in random order by default, so being in front means something to a
    // client only with ordered selection.
    chain.addOrderedSelection();
    Ice::ObjectPrx built = chain.buildProxy();
    EXPECT_EQ(built->ice_getEndpointSelection(), Ice::Ordered);
    EXPECT_EQ(built->ice_toString(), normal("ident:tcp -h 10.0.0.2 -p 2:tcp -h 10.0.0.1 -p 1"));
}
