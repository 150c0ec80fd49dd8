// The sender's experience mode and tuning values, set through the session.

#include "SessionFixture.h"

#include <gtest/gtest.h>

namespace {

using SessionTest::connectTo;
using SessionTest::LinkedSession;
using SessionTest::startSender;

TEST(SessionExperience, sets_the_mode_and_tuning_values_while_connected_and_refuses_unknown_names)
{
    auto sender = startSender();
    LinkedSession session;
    session.setExperienceMode("AdjustBandwidth");  // not connected: nothing is sent
    // The early call must leave no trace in the sender's log, so the mode checked below can only
    // come from the call made after connecting.
    EXPECT_EQ(0u, sender->log().count("Display.setExperienceMode"));
    connectTo(session, *sender);

    session.setExperienceMode("AdjustBandwidth");
    EXPECT_TRUE(session.isExperienceModeSupported());
    EXPECT_EQ(Sender::AdjustBandwidth, sender->settings().experienceMode);
    // An unknown name must not be taken for a missing operation: the sender keeps the mode set
    // just before, and the support flag stays true.
    session.setExperienceMode("Fastest");
    EXPECT_EQ(Sender::AdjustBandwidth, sender->settings().experienceMode);
    EXPECT_TRUE(session.isExperienceModeSupported());

    session.setDesiredBandwidth(512);
    session.setMinimumUpdateRate(12);
    session.setMinimumImageQuality(70);
    // The settings are read with no wait, so the test relies on each value having reached the
    // sender by the time its setter returns.
    EXPECT_EQ(512, sender->settings().desiredBandwidth);
    EXPECT_EQ(12, sender->settings().minimumUpdateRate);
    EXPECT_EQ(70, sender->settings().minimumImageQuality);
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

TEST(SessionExperience, an_older_sender_without_the_operations_is_reported_and_stays_connected)
{
    TestPeer::SenderScript script;
    // Filled in before startSender, which hands the script to the sender's constructor.
    script.missingOperations = {"setExperienceMode", "setDesiredBandwidth"};
    auto sender = startSender(script);
    LinkedSession session;
    connectTo(session, *sender);
    int notSupported = 0;
    // The listener has to be in place before the mode is set, or the one report would go
    // uncounted.
    QObject::connect(&session, &Receiver::IReceiverSession::signalExperienceModeNotSupported,
                     [&](Receiver::IReceiverSession&) { ++notSupported; });
    session.setExperienceMode("AdjustImageQuality");
    EXPECT_FALSE(session.isExperienceModeSupported());
    EXPECT_EQ(1, notSupported);
    session.setDesiredBandwidth(512);  // logged only
    // Still 0 rather than 512, and the failed call must not cost the session its connection.
    EXPECT_EQ(0, sender->settings().desiredBandwidth);
    EXPECT_TRUE(session.isConnected());
    session.disconnect(DisconnectByReceiver);
    sender->stop();
}

} // namespace
