// The sender's host and port as typed, and the proxy string built from them.

#include "ConnectFailureExceptions.h"
#include "IceFacade.h"
#include "ReceiverSession.h"
#include "SessionFixture.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

namespace {

struct AddressCase
{
    const char* text;
    const char* host;
    unsigned int port;
};

void PrintTo(const AddressCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class SenderAddressSplit : public ::testing::TestWithParam<AddressCase> {};

// The host is what comes before the first ":digits"; the port is the rest of the
// text when all of it is a number. Nothing is refused here: the host is checked
// where it becomes an Ice endpoint (the proxy string below).
TEST_P(SenderAddressSplit, takes_the_host_before_the_first_colon_and_digits_and_a_numeric_rest_as_port)
{
    const AddressCase& c = GetParam();
    QString host = "unchanged";
    unsigned int port = 7;
    Receiver::ReceiverSession::splitHostAndPort(QString::fromUtf8(c.text), host, port);
    EXPECT_EQ(c.host, host.toStdString());
    EXPECT_EQ(c.port, port);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SenderAddressSplit,
    ::testing::Values(AddressCase{"myhost", "myhost", 42966}, AddressCase{"myhost:5900", "myhost", 5900},
                      AddressCase{"myhost:", "myhost:", 42966}, AddressCase{"myhost:12ab", "myhost", 42966},
                      AddressCase{"a:1:2", "a", 42966}, AddressCase{"fe80::1", "fe80:", 1},
                      AddressCase{"myhost:99999", "myhost", 99999}, AddressCase{"myhost:0", "myhost", 0},
                      AddressCase{"", "", 42966}, AddressCase{"host -p 1 -t 1", "host -p 1 -t 1", 42966},
                      AddressCase{"myhost:99999999999", "myhost", 42966}));

TEST(IceFacadeProxyString, sets_sender_proxy_and_endpoints_for_a_host)
{
    const Ice::CommunicatorPtr communicator = SessionTest::facadeCommunicator();
    Receiver::IceFacade* facade = Receiver::IceFacade::Instance();
    EXPECT_EQ("SenderImpl:ssl -h sender1 -p 42966", facade->generateProxyString("sender1", 42966));
    EXPECT_EQ("ssl -p 42966", communicator->getProperties()->getProperty("Sender.Endpoints"));
    // The port goes in as given (Ice refuses it when it reads the proxy).
    EXPECT_EQ("SenderImpl:ssl -h sender1 -p 99999", facade->generateProxyString("sender1", 99999));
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
    EXPECT_EQ("SenderImpl:ssl -h sender2 -p 42966", facade->generateProxyString("", 0));
}

} // namespace
