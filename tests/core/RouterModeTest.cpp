#include "SessionTestSupport.h"

#include <Ice/Router.h>

#include <gtest/gtest.h>

using namespace CoreTest;
using TestSupport::Transport;

namespace {

// A stand-in for an Ice router on the sender's adapter: requests routed through
// it reach that adapter itself; its server proxy names the callback category.
class FakeRouter final : public Ice::Router
{
public:
    Ice::ObjectPrx getClientProxy(IceUtil::Optional<bool>& hasRoutingTable, const Ice::Current&) const override
    {
        hasRoutingTable = false;
        return nullptr; // route through the router's own endpoints
    }
    Ice::ObjectPrx getServerProxy(const Ice::Current& current) const override
    {
        return current.adapter->createProxy(Ice::stringToIdentity("callbacks/server"));
    }
    Ice::ObjectProxySeq addProxies(const Ice::ObjectProxySeq&, const Ice::Current&) override
    {
        return Ice::ObjectProxySeq();
    }
};

// Router mode switched on for the test's duration only.
struct RouterModeGuard {
    RouterModeGuard() { ZyrCore::SessionIce::enableDefaultRouter(); }
    ~RouterModeGuard() { ZyrCore::SessionIce::disableDefaultRouter(); }
};

} // namespace

TEST(RouterMode, pairs_by_proxy_in_the_callback_category_and_keeps_the_router_connection)
{
    LoopbackPair pair(Transport::Tcp);
    const Ice::ObjectPrx router = pair.senderAdapter()->add(new FakeRouter, Ice::stringToIdentity("test/router"));
    TestSupport::TestCommunicator receiver(Transport::Tcp, {"Ice.Default.Router=" + router->ice_toString()});
    // The sender is another process; its session is registered before this
    // process turns router mode on.
    TestSessionPtr passive = TestSession::create(pair.sender(), pair.senderAdapter());
    const Ice::ObjectPrx passiveProxy = passive->createServant("", "Sender", "routed-passive");
    RouterModeGuard routerMode;
    // The receiver's callbacks are reachable on an adapter with endpoints of its own.
    const Ice::ObjectAdapterPtr callbacks =
        receiver.get()->createObjectAdapterWithEndpoints("", receiver.loopbackEndpoints());
    callbacks->activate();
    TestSessionPtr active = TestSession::create(receiver.get(), callbacks);
    active->connect(rehome<ZyrCore::SessionIceIntfPrx>(receiver.get(), passiveProxy), callbacks, "", "Routed", "r");

    EXPECT_EQ(active->servantIdentity().category, "callbacks");
    ASSERT_TRUE(waitUntil([&] { return passive->isConnected(); }));
    EXPECT_EQ(passive->connectedSignals, 1);
    EXPECT_EQ(passive->getRemoteOnewayProxy()->ice_getIdentity(), active->servantIdentity());
    EXPECT_FALSE(active->getRemoteOnewayProxy()->ice_isSecure());

    const Ice::ConnectionPtr routerConnection = active->getRemoteOnewayProxy()->ice_getConnection();
    active->disconnect();
    ASSERT_TRUE(waitUntil([&] { return !passive->isConnected(); }));
    EXPECT_NO_THROW(routerConnection->throwException()); // still open
    active->destroy();
    passive->destroy();
}
