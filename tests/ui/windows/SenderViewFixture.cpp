#include "SenderViewFixture.h"

#include "IDisplayViewFactory.h"
#include "KeybdMouseSession.h"
#include "ViewFixture.h"
#include "XvfbGuard.h"

namespace ViewTest {

void SenderViewTest::SetUp()
{
    REQUIRE_X_DISPLAY();
    sender = SessionTest::startSender(TestPeer::SenderScript(), InputTest::inOrderSenderOptions());
    // The windows' views, whatever another fixture of the program installed.
    Receiver::IDisplayViewFactory::install(&windowViews());
    session = std::make_unique<SessionTest::LinkedSession>();
    view = qobject_cast<Receiver::DisplayView*>(session->getDisplayViewWidget());
    ASSERT_NE(nullptr, view);
    // Never on screen, whatever the session shows: the X server shared with the
    // other test programs moves its pointer over whatever is mapped there, and
    // only the events the tests give the view are to reach the sender.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    SessionTest::connectWithDevices(*session, *sender);
    ASSERT_TRUE(session->createKeybdMouseSession());
    input = std::make_unique<InputTest::SenderInput>(*sender, *session);
    // What the connect and the channel's start sent is not the tests' matter.
    sent();
    if (pushLocksFirst) {
        session->getKeybdMouseSession()->getKeybdMouseSession()->updateToggleKeyStates();
        const std::vector<std::string> calls = sent(3);
        EXPECT_EQ(3u, calls.size()) << "the first lock-state update: " << ::testing::PrintToString(calls);
    }
}

void SenderViewTest::TearDown()
{
    input.reset();
    if (session)
        session->disconnect(DisconnectByReceiver);
    delete view;
    session.reset();
    if (sender)
        sender->stop();
}

} // namespace ViewTest
