// Router mode switched on through the Ice facade. Router mode is process-wide
// and never switched off, so these cases have a test program of their own.

#include "ConnectFailureExceptions.h"
#include "IceFacade.h"
#include "LogCapture.h"
#include "ProxyContainer.h"
#include "ReceiverSecurityContext.h"
#include "SessionFixture.h"
#include "SessionIce.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using TestSupport::LogCapture;

// What the proxy container does with a security context that has no proxy to
// the sender's security service: outside router mode it attaches the adapter to
// that proxy's connection first and fails there ("null handle"); in router mode
// it attaches nothing and goes on to the callback proxy, which the facade
// cannot make without a router ("no callback proxy").
std::string initWithoutSecurityProxy()
{
    SecurityNS::ReceiverSecurityContext context("127.0.0.1", nullptr);
    Receiver::ProxyContainer container;
    try {
        container.init(&context, "127.0.0.1", 1, nullptr, nullptr);
    } catch (const IceUtil::NullHandleException&) {
        return "null handle";
    } catch (const ZyrUtilities::UnhandledIceException&) {
        return "no callback proxy";
    }
    return "linked";
}

} // namespace

// Without a default router the mode still goes on everywhere; the receiver's
// callback proxy, which needs the router's category, then cannot be made.
TEST(IceFacadeRouter, without_a_default_router_the_mode_goes_on_and_callback_proxies_fail)
{
    ASSERT_TRUE(SessionTest::facadeCommunicator()); // the receiver's communicator, which has no router
    Receiver::IceFacade* facade = Receiver::IceFacade::Instance();
    {
        LogCapture log;
        EXPECT_EQ("null handle", initWithoutSecurityProxy());
        EXPECT_TRUE(log.contains("ProxyContainer::init: deleting receiver: ")) << log.text();
    }

    LogCapture log;
    facade->enableDefaultRouter("user", "password");
    EXPECT_TRUE(SecurityNS::ReceiverSecurityContext::isDefaultRouterEnabled());
    EXPECT_TRUE(ZyrCore::SessionIce::m_isDefaultRouterEnabled);
    EXPECT_FALSE(log.contains("IceFacade::createRouterSession")) << log.text();

    // The proxy container is in router mode too.
    EXPECT_EQ("no callback proxy", initWithoutSecurityProxy());
    EXPECT_FALSE(log.contains("ProxyContainer::init: deleting receiver: ")) << log.text();
    EXPECT_TRUE(log.contains("ERROR - IceFacade::createReceiverProxy: ")) << log.text();

    EXPECT_THROW(facade->createReceiverProxy(nullptr, nullptr), ZyrUtilities::UnhandledIceException);
}
