#include "SessionFixture.h"

#include "DisplayViewStandIn.h"
#include "IceFacade.h"
#include "IceProperties.h"
#include "ReceiverCommunicator.h"
#include "WaitUntil.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

namespace SessionTest {

namespace {

// The facade's communicator, once made.
Ice::CommunicatorPtr g_facadeCommunicator;

// Sessions of the tests get the stand-in view unless a test installs another
// view factory; the facade's communicator is destroyed after the last test.
class FacadeEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override { Receiver::IDisplayViewFactory::install(&standInViews()); }
    void TearDown() override
    {
        // Null when no test asked for the communicator; calling facadeCommunicator() here instead
        // would make one just to destroy it.
        if (g_facadeCommunicator)
            g_facadeCommunicator->destroy();
    }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

} // namespace

Ice::CommunicatorPtr facadeCommunicator()
{
    // The local static runs the set-up on the first call only, even if threads race to it.
    static Ice::CommunicatorPtr communicator = [] {
        Ice::InitializationData init;
        init.properties = Receiver::initIceProperties();
        const Ice::CommunicatorPtr made = Receiver::initializeReceiverCommunicator(init);
        Receiver::IceFacade::Instance()->init(made);
        g_facadeCommunicator = made;
        return made;
    }();
    return communicator;
}

bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout)
{
    return TestSupport::waitUntil(cond, timeout);
}

std::unique_ptr<TestPeer::TestSender> startSender(const TestPeer::SenderScript& script,
                                                  const TestPeer::SenderOptions& options)
{
    facadeCommunicator();
    std::unique_ptr<TestPeer::TestSender> sender(new TestPeer::TestSender(options, script));
    sender->start();
    return sender;
}

void connectTo(LinkedSession& session, TestPeer::TestSender& sender)
{
    session.setSenderAddress("127.0.0.1", static_cast<unsigned int>(sender.port()));
    session.connected(session.linkToSender());
}

void connectWithDevices(LinkedSession& session, TestPeer::TestSender& sender)
{
    session.setSenderAddress("127.0.0.1", static_cast<unsigned int>(sender.port()));
    // The properties are held back so that the device factory is paired after linking but before
    // the connected step.
    const Sender::IDisplayPropertiesPtr properties = session.linkToSender();
    session.pairDeviceFactory();
    session.connected(properties);
}

} // namespace SessionTest
