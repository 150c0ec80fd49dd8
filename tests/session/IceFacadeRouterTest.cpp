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

namespace {

using TestSupport::LogCapture;

} // namespace

// Without a default router the mode still goes on everywhere; the receiver's
// callback proxy, which needs the router's category, then cannot be made.
TEST(IceFacadeRouter, without_a_default_router_the_mode_goes_on_and_callback_proxies_fail)
{
    ASSERT_TRUE(SessionTest::facadeCommunicator()); // the receiver's communicator, which has no router
    Receiver::IceFacade* facade = Receiver::IceFacade::Instance();
    LogCapture log;
    facade->enableDefaultRouter("user", "password");

    EXPECT_TRUE(SecurityNS::ReceiverSecurityContext::isDefaultRouterEnabled());
    EXPECT_TRUE(ZyrCore::SessionIce::m_isDefaultRouterEnabled);
    EXPECT_TRUE(Receiver::ProxyContainer::isDefaultRouterEnabled());
    EXPECT_FALSE(log.contains("IceFacade::createRouterSession")) << log.text();

    EXPECT_THROW(facade->createReceiverProxy(nullptr, nullptr), ZyrUtilities::UnhandledIceException);
    EXPECT_TRUE(log.contains("ERROR - IceFacade::createReceiverProxy: ")) << log.text();
}
