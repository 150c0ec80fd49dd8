// The speaker session when its JACK server stops answering (SIGSTOP): libjack
// then waits without a limit, in opening, closing and activating a client, and
// the session's callers (the GUI thread, the sender's dispatch thread, the
// session's end, a shutdown) must not. These tests run alone: nothing else on the machine uses JACK while a
// server of theirs is stopped.

#include "JackTestServer.h"
#include "LogCapture.h"
#include "PhysicalAudioDeviceSessionIce.h"
#include "SessionFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace {

using AudioTest::JackTestServer;
using ZyrAudio::PhysicalAudioDeviceSessionIce;
using ZyrAudio::PhysicalAudioDeviceSessionIcePtr;

const std::chrono::seconds kPatience(20);

// A server of the test's own and a speaker session whose player has its client on it.
class SpeakerSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isUp());
        speaker = PhysicalAudioDeviceSessionIce::create(communicator, nullptr, ZyrAudio::PlayDefault);
        ASSERT_NE("", AudioTest::newestPlayerClient()) << "the session's player has its client";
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
        // A session without an answer plays nothing: its stream calls reach no player.
        TestSupport::LogCapture calls;
        made->openStream(2, 16, 48000);
        made->startStream();
        made->appendToStream({});
        EXPECT_FALSE(calls.contains("LinuxPlayer::")) << calls.text();
        made->destroy();
    }
}

// The sender's stream calls arrive on the session's dispatch thread, and the
// end of the program waits for every dispatch: one whose JACK work waits on a
// server that stopped answering returns within the bound, with an ERROR line,
// and gives the player up, so that the calls after it do nothing and wait for
// nothing; enabling, disabling and the end of the session do not wait for it.
TEST_F(SpeakerSession, a_stream_call_waiting_on_the_server_gives_the_player_up_within_the_bound)
{
    TestSupport::LogCapture log;
    server.pause();
    auto calls = std::async(std::launch::async, [held = speaker] {
        held->openStream(2, 16, 48000); // activates the client: waits for the server
        held->startStream();
        held->appendToStream(std::vector<std::uint8_t>(3528, 1));
        held->setStreamFormat(2, 16, 22050);
        held->setStreamVolume(0.5);
        held->pauseStream();
        held->closeStream();
    });
    auto ending = std::async(std::launch::async, [this] {
        speaker->enable();
        speaker->disable();
        speaker->destroy();
        speaker = nullptr;
    });
    const bool callsInTime = calls.wait_for(kPatience) == std::future_status::ready;
    const bool endedInTime = ending.wait_for(kPatience) == std::future_status::ready;
    // A hang fails the test, not the test program: the server answers again first.
    server.resume();
    calls.wait();
    ending.wait();

    EXPECT_TRUE(callsInTime) << "the stream calls waited for the server";
    EXPECT_TRUE(endedInTime) << "the session waited for the stream call in libjack";
    std::vector<std::string> overruns;
    for (const std::string& line : log.lines())
        if (line.find("the JACK server did not answer within") != std::string::npos)
            overruns.push_back(line.substr(line.find(" ERROR - ") + 1)); // without the time
    EXPECT_EQ((std::vector<std::string>{"ERROR - PlayerThread::openStream: the JACK server did not answer within 5 s; "
                                        "audio output is off"}),
              overruns)
        << "only the opening waited; the player given up, the calls after it did not";
}

} // namespace
