// The proxy string built from the sender's host and port.

#include "ConnectFailureExceptions.h"
#include "IceFacade.h"
#include "SessionFixture.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

namespace {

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
