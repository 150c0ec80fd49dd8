#include "SessionFixture.h"

#include "IceFacade.h"
#include "IceProperties.h"
#include "ReceiverCommunicator.h"
#include "WaitUntil.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

namespace SessionTest {

namespace {

// Destroys the facade's communicator after the last test.
class FacadeEnvironment final : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (Ice::CommunicatorPtr communicator = Receiver::IceFacade::Instance()->getCommunicator())
            communicator->destroy();
    }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

} // namespace

Ice::CommunicatorPtr facadeCommunicator()
{
    static Ice::CommunicatorPtr communicator = [] {
        Ice::InitializationData init;
        init.properties = Receiver::initIceProperties();
        const Ice::CommunicatorPtr made = Receiver::initializeReceiverCommunicator(init);
        Receiver::IceFacade::Instance()->init(made);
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
    const Sender::IDisplayPropertiesPtr properties = session.linkToSender();
    session.pairDeviceFactory();
    session.connected(properties);
}

} // namespace SessionTest
