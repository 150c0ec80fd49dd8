// The test sender reached the way the receiver reaches a sender: a communicator
// with the receiver's own Ice properties, the security proxy text it builds from
// a host and port, a two-way secure proxy with the dialog time-out, checked.

#include "IceProperties.h"
#include "ReceiverCommunicator.h"
#include "TestSender.h"

#include <ISecurityIntf.h>

#include <Ice/Ice.h>

#include <gtest/gtest.h>

namespace {

TEST(ReceiverIce, receiver_properties_reach_the_sender_over_anonymous_ssl)
{
    TestPeer::TestSender sender;
    sender.start();

    Ice::InitializationData init;
    init.properties = Receiver::initIceProperties();
    const Ice::CommunicatorPtr communicator = Receiver::initializeReceiverCommunicator(init);
    try {
        const std::string proxyText = "SenderImpl:ssl -h 127.0.0.1 -p " + std::to_string(sender.port());
        EXPECT_EQ(proxyText, sender.securityProxyString());
        const auto security = SecurityNS::ISenderSecurityIntfPrx::checkedCast(
            communicator->stringToProxy(proxyText)->ice_twoway()->ice_secure(true)->ice_invocationTimeout(20000));
        ASSERT_TRUE(security);
        EXPECT_EQ("ssl", security->ice_getConnection()->type());
        EXPECT_EQ(SecurityNS::AuthenticationMethods{SecurityNS::Anonymous},
                  security->getSupportedAuthenticationMethods());
        std::string context;
        ASSERT_EQ(SecurityNS::Success, security->OpenContext(context));
        ASSERT_EQ(SecurityNS::Success, security->authenticateAnonymous(context));
        Sender::ISenderIntfPrx main;
        ASSERT_EQ(SecurityNS::Success, security->Authorize(context, main));
        EXPECT_EQ(30000, main->getSyncTimeout());
    } catch (...) {
        communicator->destroy();
        throw;
    }
    communicator->destroy();
}

} // namespace
