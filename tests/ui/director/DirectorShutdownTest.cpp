// The receiver's end while a session still connects: the end's first step ends
// every session, then Ice stops. Ice stops under the director here, so this is
// a program of its own.
#include "DirectorFixture.h"

#include "HangWatch.h"
#include "IReceiverSession.h"
#include "SessionFixture.h"
#include "XvfbGuard.h"

#include <Ice/Ice.h>

#include <gtest/gtest.h>

namespace DirectorTest {
namespace {

using Receiver::IReceiverSession;
using TestPeer::SenderScript;

using DirectorShutdown = DirectorFixture;

// The session's callback servant is on the adapter while its log-in waits (the
// sender keeps its answer back). Had the connect run on past the end's first
// step, it would come to its end with the adapter stopped: its servant never
// leaves a stopped adapter, so the connect's clean-up, and then the GUI thread
// removing the session, would wait for it for good.
TEST_F(DirectorShutdown, a_connect_still_running_when_the_end_begins_is_over_before_ice_stops)
{
    REQUIRE_X_DISPLAY();
    SenderScript script;
    script.heldOperations = {"Authorize"};
    TestPeer::TestSender& sender = startSender(script);
    Receiver::UIDirector& director = makeDirector(1);
    IReceiverSession& session = *director.getSessions()[0];
    director.connectToSender(session, hostOf(sender));
    ASSERT_TRUE(sender.log().waitFor("Held.Authorize"));

    // The end: every session ended, then Ice stopped; then the sender answers.
    director.endAllSessions();
    const Ice::CommunicatorPtr communicator = SessionTest::facadeCommunicator();
    communicator->shutdown();
    communicator->waitForShutdown();
    sender.updateScript([](SenderScript& s) { s.heldOperations.clear(); });

    const bool over = pumpUntil([&] { return !session.isConnecting(); }, std::chrono::seconds(30));
    EXPECT_TRUE(over) << "the connect outlived Ice";
    EXPECT_FALSE(session.isConnected());
    if (!over)
        m_director.release();  // removing the session would wait for the connect for good
    TestSupport::HangWatch watch("the director going after the end's steps");
    destroyDirector();
}

} // namespace
} // namespace DirectorTest
