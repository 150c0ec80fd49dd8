// The speaker session when its JACK server stops answering (SIGSTOP): libjack
// then waits without a limit, in opening, closing and activating a client, and
// the session's callers (the GUI thread, the session's end, a shutdown) must
// not. These tests run alone: nothing else on the machine uses JACK while a
// server of theirs is stopped.

#include "JackTestServer.h"
#include "LogCapture.h"
#include "PhysicalAudioDeviceSessionIce.h"
#include "Player.h"
#include "SessionFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

using AudioTest::JackTestServer;
using ZyrAudio::PhysicalAudioDeviceSessionIce;
using ZyrAudio::PhysicalAudioDeviceSessionIcePtr;

const std::chrono::seconds kPatience(20);

ZyrAudio::Player* playerOf(const PhysicalAudioDeviceSessionIcePtr& speaker)
{
    return dynamic_cast<ZyrAudio::Player*>(speaker->getPlayer().get());
}

// A server of the test's own and a speaker session whose player has its client on it.
class SpeakerSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isUp());
        speaker = PhysicalAudioDeviceSessionIce::create(communicator, nullptr, ZyrAudio::PlayDefault);
        ASSERT_TRUE(playerOf(speaker));
        ASSERT_EQ(ZyrAudio::Player::Ready, playerOf(speaker)->status());
    }

    JackTestServer server;
    const Ice::CommunicatorPtr communicator = SessionTest::facadeCommunicator();
    PhysicalAudioDeviceSessionIcePtr speaker;
};

// Making a session plays through a new JACK client and ending it closes that
// client: libjack waits for a server that does not answer for ever, and the
// caller (the GUI thread, a shutdown) must not.
TEST_F(SpeakerSession, a_server_that_stops_answering_holds_neither_the_making_nor_the_end_of_a_session)
{
    TestSupport::LogCapture log;
    server.pause();
    auto ended = std::async(std::launch::async, [this] {
        speaker->destroy();
        speaker = nullptr;
    });
    const bool endedInTime = ended.wait_for(kPatience) == std::future_status::ready;
    PhysicalAudioDeviceSessionIcePtr made;
    auto making = std::async(std::launch::async, [this, &made] {
        made = PhysicalAudioDeviceSessionIce::create(communicator, nullptr, ZyrAudio::PlayDefault);
    });
    const bool madeInTime = making.wait_for(kPatience) == std::future_status::ready;
    // A hang fails the test, not the test program: the server answers again first.
    server.resume();
    ended.wait();
    making.wait();

    EXPECT_TRUE(endedInTime) << "ending the session waited for the server";
    EXPECT_TRUE(madeInTime) << "making a session waited for the server";
    EXPECT_TRUE(log.contains("the JACK server did not let the player's client go within 5 s"));
    EXPECT_TRUE(log.contains("the JACK server did not take the player's client within 5 s; audio output is off"));
    if (made) {
        EXPECT_FALSE(made->getPlayer()) << "a session without an answer plays nothing";
        made->destroy();
    }
}

// The sender's stream calls reach the player on the session's dispatch thread:
// one waiting in libjack for a server that stopped answering holds that thread,
// but neither enabling, disabling nor the end of the session.
TEST_F(SpeakerSession, a_stream_call_waiting_on_the_server_holds_neither_disable_nor_the_end)
{
    server.pause();
    // Opening a stream activates the client: it waits for the server.
    auto opening = std::async(std::launch::async, [held = speaker] { held->openStream(2, 16, 48000); });
    EXPECT_EQ(opening.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
        << "the stream opened although the server does not answer";
    auto ending = std::async(std::launch::async, [this] {
        speaker->enable();
        speaker->disable();
        speaker->destroy();
        speaker = nullptr;
    });
    const bool endedInTime = ending.wait_for(kPatience) == std::future_status::ready;
    server.resume();
    ending.wait();
    opening.wait();
    EXPECT_TRUE(endedInTime) << "the session waited for the stream call in libjack";
}

} // namespace
