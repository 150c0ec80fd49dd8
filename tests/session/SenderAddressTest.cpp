// The sender's host and port as typed, and the proxy string built from them.

#include "ConnectFailureExceptions.h"
#include "IceFacade.h"
#include "SenderAddress.h"
#include "SessionFixture.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

namespace {

using Receiver::SenderAddress;

struct AddressCase
{
    const char* text;
    bool valid;
    const char* host;
    unsigned int port;
};

class SenderAddressParse : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SenderAddressParse, accepts_plain_hosts_and_ports_and_refuses_the_rest)
{
    const AddressCase& c = GetParam();
    std::string host = "unchanged";
    unsigned int port = 7;
    EXPECT_EQ(c.valid, SenderAddress::parse(QString::fromUtf8(c.text), host, port)) << c.text;
    EXPECT_EQ(c.host, host) << c.text;
    EXPECT_EQ(c.port, port) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SenderAddressParse,
    ::testing::Values(AddressCase{"myhost", true, "myhost", 42966},
                      AddressCase{"myhost:5900", true, "myhost", 5900},
                      AddressCase{"  sender-1.example.com:1 ", true, "sender-1.example.com", 1},
                      AddressCase{"10.0.0.7:65535", true, "10.0.0.7", 65535},
                      AddressCase{"[::1]:5900", true, "::1", 5900},
                      AddressCase{"[fe80::1]", true, "fe80::1", 42966},
                      AddressCase{"fe80::1", true, "fe80::1", 42966},
                      AddressCase{"myhost:", false, "unchanged", 7},
                      AddressCase{"myhost:12ab", false, "unchanged", 7},
                      AddressCase{"a:1:2", false, "unchanged", 7},
                      AddressCase{"myhost:99999", false, "unchanged", 7},
                      AddressCase{"myhost:0", false, "unchanged", 7},
                      AddressCase{"", false, "unchanged", 7},
                      AddressCase{"host -p 1 -t 1", false, "unchanged", 7},
                      AddressCase{"host\" -z", false, "unchanged", 7},
                      AddressCase{"-h", false, "unchanged", 7},
                      AddressCase{"[::1]x", false, "unchanged", 7}));

TEST(IceFacadeProxyString, sets_sender_proxy_and_endpoints_for_a_host)
{
    const Ice::CommunicatorPtr communicator = SessionTest::facadeCommunicator();
    Receiver::IceFacade* facade = Receiver::IceFacade::Instance();
    EXPECT_EQ("SenderImpl:ssl -h sender1 -p 42966", facade->generateProxyString("sender1", 42966));
    EXPECT_EQ("ssl -p 42966", communicator->getProperties()->getProperty("Sender.Endpoints"));
    EXPECT_EQ("SenderImpl:ssl -h LOCALHOST -p 5", facade->generateProxyString("LOCALHOST", 5));
    // localhost and an empty host keep what is configured.
    EXPECT_EQ("SenderImpl:ssl -h LOCALHOST -p 5", facade->generateProxyString("localhost", 9));
    EXPECT_EQ("SenderImpl:ssl -h LOCALHOST -p 5", facade->generateProxyString("", 9));
    EXPECT_EQ("SenderImpl:ssl -h \"::1\" -p 6", facade->generateProxyString("::1", 6));
}

TEST(IceFacadeProxyString, refuses_option_text_in_the_host_and_keeps_the_last_proxy)
{
    SessionTest::facadeCommunicator();
    Receiver::IceFacade* facade = Receiver::IceFacade::Instance();
    facade->generateProxyString("sender2", 42966);
    for (const char* host : {"evil -p 1 -h other", "a\"b", "x:y", "-t"})
        EXPECT_THROW(facade->generateProxyString(host, 42966), ZyrUtilities::InvalidSenderAddressException) << host;
    EXPECT_THROW(facade->generateProxyString("sender3", 70000), ZyrUtilities::InvalidSenderAddressException);
    EXPECT_EQ("SenderImpl:ssl -h sender2 -p 42966", facade->generateProxyString("", 0));
}

} // namespace
