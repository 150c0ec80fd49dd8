// The speaker channel end to end: the loopback test sender streams its tone to
// a receiver session, which plays it through a dummy JACK server into a capture
// client standing in for the sound card; the formats the user chooses reach
// the sender; disabling the channel stops the stream; a JACK server that goes
// away silences the channel and nothing else. Also the session's own
// operations: starting disabled, the recording format before pairing, the
// master volume through the mixer seam.

#include "AudioSession.h"
#include "AudioTestSupport.h"
#include "DeviceFactoryLists.h"
#include "JackAnswers.h"
#include "JackTestServer.h"
#include "LogCapture.h"
#include "OwnSoundDevices.h"
#include "MuteJackServer.h"
#include "PhysicalAudioDeviceSessionIce.h"
#include "Resampler.h"
#include "SenderDeviceFactory.h"
#include "SessionFixture.h"

#include <ReceiverSessionIce.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the player's rings hold at most, in samples per channel.
constexpr std::size_t kPlayerRingFrames = 7938;

using AudioTest::heard;
using AudioTest::JackCapture;
using AudioTest::JackTestServer;
using AudioTest::waitUntil;
using SessionTest::connectWithDevices;
using SessionTest::LinkedSession;
using SessionTest::startSender;
using ZyrAudio::PhysicalAudioDeviceSessionIce;
using ZyrAudio::PhysicalAudioDeviceSessionIcePtr;

const std::vector<std::string> kSoundCardNames{"alsa_pcm:playback_1", "alsa_pcm:playback_2"};
const std::chrono::seconds kPatience(20);

// What a sound card at 48 kHz should play of the stream the sender's log
// records: each packet resampled as the player does, mono heard on both sides.
struct ExpectedSound
{
    std::vector<float> left, right;
};

ExpectedSound replay(const std::vector<TestPeer::RecordedCall>& calls)
{
    ExpectedSound sound;
    ZyrAudio::Resampler resampler;
    int channels = 0;
    std::vector<std::uint8_t> out;
    for (const TestPeer::RecordedCall& call : calls) {
        if (call.operation == "Speaker.push.openStream" || call.operation == "Speaker.push.setStreamFormat") {
            int bits = 0, rate = 0;
            std::sscanf(call.arguments.c_str(), "%d,%d,%d", &channels, &bits, &rate);
            const auto count = static_cast<std::uint64_t>(channels);
            resampler.setInputFormat(count, ZyrAudio::Type16Bit, static_cast<std::uint64_t>(rate));
            resampler.setOutputFormat(count, ZyrAudio::Type16Bit, 48000);
            resampler.startStream();
        } else if (call.operation == "Speaker.push.startStream") {
            resampler.startStream();
        } else if (call.operation == "Speaker.push.appendToStream") {
            resampler.resample(call.bytes, out);
            const std::vector<float> samples = [&] {
                std::vector<float> s;
                for (std::size_t i = 0; i + 1 < out.size(); i += 2)
                    s.push_back(static_cast<float>(static_cast<std::int16_t>(out[i] | (out[i + 1] << 8))) /
                                32768.0f);
                return s;
            }();
            const std::size_t step = static_cast<std::size_t>(channels);
            for (std::size_t i = 0; i + step <= samples.size(); i += step) {
                sound.left.push_back(samples[i]);
                sound.right.push_back(samples[i + step - 1]);
            }
        }
    }
    return sound;
}

// The receiver's speaker device session of a linked session.
PhysicalAudioDeviceSessionIcePtr speakerOf(LinkedSession& session)
{
    for (const ZyrCore::DeviceSessionIntfPtr& device :
         TestSupport::DeviceFactoryLists::deviceSessions(*session.getDeviceFactory()))
        if (const PhysicalAudioDeviceSessionIcePtr speaker = PhysicalAudioDeviceSessionIcePtr::dynamicCast(device))
            return speaker;
    return nullptr;
}

// A linked session with its audio channel, against a started test sender.
struct Channel
{
    std::unique_ptr<TestPeer::TestSender> sender = startSender();
    LinkedSession session;
    Receiver::AudioSession* audio = nullptr;
    TestPeer::SenderSpeakerDevicePtr speaker;

    Channel()
    {
        connectWithDevices(session, *sender);
        audio = session.createAudioSession();
        if (!audio)
            throw std::runtime_error("no audio channel");
        speaker = sender->deviceFactory()->latest<TestPeer::SenderSpeakerDevice>();
        waitUntil([&] { return speaker->isConnected(); });
    }
    ~Channel()
    {
        session.disconnect(DisconnectByReceiver);
        sender->stop();
    }
    TestPeer::CallLog& log() { return sender->log(); }
    std::size_t packets() { return log().count("Speaker.push.appendToStream"); }
    bool waitForPackets(std::size_t n) { return waitUntil([&] { return packets() >= n; }); }
};

// Streams the sender's tone to card in each format the user chooses, disables
// the channel, and waits until the card has played all the player held; what
// the card should have heard goes to expected.
void playTone(const JackCapture& card, ExpectedSound& expected)
{
    Channel channel;

    channel.audio->setStereo(true);
    channel.audio->setQuality(1);
    ASSERT_TRUE(channel.log().waitFor("Speaker.setRecorderFormat", 1, kPatience));
    channel.audio->setEnable(true);
    ASSERT_TRUE(channel.log().waitFor("Speaker.enable", 1, kPatience));
    ASSERT_TRUE(channel.waitForPackets(15));
    EXPECT_EQ("2,16,22050", channel.log().calls("Speaker.push.openStream").at(0).arguments);

    channel.audio->setStereo(false);
    ASSERT_TRUE(channel.log().waitFor("Speaker.push.setStreamFormat", 1, kPatience));
    ASSERT_TRUE(channel.waitForPackets(channel.packets() + 15));
    channel.audio->setQuality(2);
    ASSERT_TRUE(channel.log().waitFor("Speaker.push.setStreamFormat", 2, kPatience));
    ASSERT_TRUE(channel.waitForPackets(channel.packets() + 15));
    std::vector<std::string> formats;
    for (const TestPeer::RecordedCall& call : channel.log().calls("Speaker.push.setStreamFormat"))
        formats.push_back(call.arguments);
    EXPECT_EQ((std::vector<std::string>{"1,16,22050", "1,16,44100"}), formats);

    channel.audio->setEnable(false);
    ASSERT_TRUE(channel.log().waitFor("Speaker.push.pauseStream", 1, kPatience));
    const std::size_t pausedAt = card.frames();
    const std::vector<std::string> operations = channel.log().operations();
    const auto pause = std::find(operations.begin(), operations.end(), "Speaker.push.pauseStream");
    EXPECT_EQ(std::find(pause, operations.end(), "Speaker.push.appendToStream"), operations.end())
        << "no packet after the channel was disabled";

    expected = replay(channel.log().calls());
    const std::vector<float> expectedLeft = heard(expected.left);
    ASSERT_GT(expectedLeft.size(), 40000u) << "most of a second of tone went out";
    // Paused, the player still plays what it holds (a full ring at most); then
    // the card hears no more.
    ASSERT_TRUE(card.waitForFrames(pausedAt + kPlayerRingFrames + 3 * 1024));
}

TEST(SpeakerChannel, the_senders_tone_plays_through_jack_in_each_format_the_user_chooses)
{
    JackTestServer server;
    ASSERT_TRUE(server.isUp());
    const JackCapture card("card", kSoundCardNames);
    EXPECT_TRUE(AudioTest::untilACleanRun(card, [&] {
        const JackCapture::Mark mark = card.mark();
        ExpectedSound expected;
        playTone(card, expected);
        if (testing::Test::HasFatalFailure())
            return testing::AssertionFailure() << "the tone did not play through";
        return AudioTest::heardAsSent(card.since(mark), expected.left, expected.right);
    }));
}

TEST(SpeakerChannel, a_jack_server_that_goes_away_silences_the_channel_and_the_session_carries_on)
{
    JackTestServer server;
    ASSERT_TRUE(server.isUp());
    const JackCapture card("card", kSoundCardNames);
    TestSupport::LogCapture log(4);
    Channel channel;
    const PhysicalAudioDeviceSessionIcePtr speaker = speakerOf(channel.session);
    ASSERT_TRUE(speaker);
    ASSERT_NE("", AudioTest::newestPlayerClient()) << "the session's player has its client";
    channel.audio->setQuality(0);
    channel.audio->setStereo(true);
    channel.audio->setEnable(true);
    ASSERT_TRUE(channel.waitForPackets(5));

    server.shutDown();
    ASSERT_TRUE(waitUntil([&] { return log.contains("INFO  - LinuxPlayer::jackFailure - Disabling audio!"); }));
    EXPECT_TRUE(log.contains("ERROR - LinuxPlayer::jackFailure - JACKD has shutdown unexpectedly!"));
    ASSERT_TRUE(channel.waitForPackets(channel.packets() + 10)) << "the sender's calls still succeed";
    EXPECT_TRUE(speaker->isConnected());
    channel.audio->setEnable(false);
    EXPECT_TRUE(channel.log().waitFor("Speaker.push.pauseStream", 1, kPatience));
}

TEST(SpeakerChannel, without_a_jack_server_the_channel_is_unsupported_and_takes_the_stream_harmlessly)
{
    JackTestServer::selectNoServer();
    EXPECT_FALSE(Receiver::AudioSession::isSupported());
    TestSupport::LogCapture log(2);
    Channel channel;
    const PhysicalAudioDeviceSessionIcePtr speaker = speakerOf(channel.session);
    ASSERT_TRUE(speaker);
    EXPECT_FALSE(speaker->isEnabled()) << "a speaker session starts disabled";
    EXPECT_TRUE(log.contains("ERROR - LinuxPlayer::errorHandler(INIT_FAILURE) - Disabling Audio!")) << log.text();
    channel.audio->setQuality(2);
    channel.audio->setStereo(false);
    channel.audio->setEnable(true);
    EXPECT_TRUE(channel.waitForPackets(10));
    EXPECT_TRUE(speaker->isConnected());
}

// The threads of this process now.
std::size_t threadCount()
{
    std::size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] != '.')
                ++count;
        }
        closedir(tasks);
    }
    return count;
}

TEST(SpeakerChannel, a_server_that_never_answers_counts_as_none_and_holds_one_thread_however_often_asked)
{
    const std::size_t before = threadCount();
    auto server = std::make_unique<TestSupport::MuteJackServer>();
    ASSERT_TRUE(server->isUp());
    TestSupport::LogCapture log;
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> supported = answer->get_future();
    std::thread([answer] { answer->set_value(Receiver::AudioSession::isSupported()); }).detach();
    ASSERT_EQ(supported.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the audio question still waits for the server";
    EXPECT_FALSE(supported.get());

    // The question left waiting in libjack, with libjack's own threads for it:
    // counted once it reached the server (a loaded machine may bring it there
    // only after the caller stopped waiting), when libjack has made them all.
    ASSERT_TRUE(server->waitForClient()) << "the question never reached the server";
    const std::size_t waiting = threadCount();
    for (int question = 0; question < 3; ++question)
        EXPECT_FALSE(Receiver::AudioSession::isSupported());
    EXPECT_LE(threadCount(), waiting) << "each question left a thread of its own waiting in libjack";
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.find("ERROR - PhysicalAudioDeviceSessionIce::isSupported: the JACK server did not "
                                   "answer within 5 s; audio output is off") != std::string::npos;
              })) << "one line for the stalled question, however often it was asked: " << log.text();

    // The server gone, the question ends with libjack's threads for it: a
    // question asked later in this process (a repeated run) reaches its own
    // server rather than finding this one still running.
    server.reset();
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= before; })) << "the question outlived its server";
}

TEST(SpeakerChannel, a_disabled_channel_still_plays_what_the_sender_sends_at_its_volume)
{
    JackTestServer server;
    ASSERT_TRUE(server.isUp());
    const JackCapture card("card", kSoundCardNames);
    EXPECT_TRUE(AudioTest::untilACleanRun(card, [&] {
        Channel channel;
        const PhysicalAudioDeviceSessionIcePtr speaker = speakerOf(channel.session);
        if (!speaker)
            return testing::AssertionFailure() << "no speaker session";
        EXPECT_FALSE(speaker->isEnabled());
        const std::string client = AudioTest::newestPlayerClient();

        const JackCapture::Mark mark = card.mark();
        channel.speaker->openStream(1, 16, 24000);
        EXPECT_TRUE(card.waitForConnections(card.portName(0), {client + ":Left"})) << "opened";
        channel.speaker->startStream();
        channel.speaker->setStreamVolume(0.5);
        channel.speaker->sendAudio(AudioTest::constantPcm(240, 1, 4000));
        channel.speaker->closeStream(); // changes nothing: the next packet plays too
        channel.speaker->sendAudio(AudioTest::constantPcm(240, 1, 4000));
        channel.speaker->pauseStream(); // what is queued still plays
        if (!card.waitForPlayed(mark))
            return testing::AssertionFailure() << "the card heard no end of the sound";
        // 24 kHz to 48 kHz uses the cubic filter: from a silent start it
        // settles on 2000 (4000 at half volume) after two input samples.
        const JackCapture::Take take = card.since(mark);
        const std::vector<float> left = heard(take.left);
        const auto settled = std::count(left.begin(), left.end(), 2000.0f / 32768.0f);
        if (take.xruns == 0 ? settled == 960 - 4 : settled >= (960 - 4) * 9 / 10)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << settled << " samples settled on 2000 of " << 960 - 4 << " ("
                                           << take.xruns << " xruns)";
    }));
}

// A mixer whose every operation throws.
class ThrowingMixer final : public ZyrAudio::IMixer
{
public:
    std::int32_t setOutputDevice(ZyrAudio::AudioDevice) override { throw std::runtime_error("mixer"); }
    std::int32_t setInputDevice(ZyrAudio::AudioDevice) override { throw std::runtime_error("mixer"); }
    std::int32_t getVolume(ZyrAudio::MixerLine, double*) override { throw std::runtime_error("mixer"); }
    std::int32_t setVolume(ZyrAudio::MixerLine, double) override { throw std::runtime_error("mixer"); }
    std::int32_t getMute(ZyrAudio::MixerLine, std::uint64_t*) override { throw std::runtime_error("mixer"); }
    std::int32_t setMute(ZyrAudio::MixerLine, std::uint64_t) override { throw std::runtime_error("mixer"); }
    std::int32_t setInput(ZyrAudio::MixerLine) override { throw std::runtime_error("mixer"); }
};

TEST(SpeakerSession, a_failing_mixer_reads_full_volume_and_setting_it_is_harmless)
{
    const AudioTest::OwnMixer throwing(std::make_shared<ThrowingMixer>());
    EXPECT_EQ(1.0, PhysicalAudioDeviceSessionIce::getMasterVolume());
    PhysicalAudioDeviceSessionIce::setMasterVolume(0.4);
}

TEST(SpeakerSession, starts_disabled_and_sends_no_format_before_it_is_paired)
{
    JackTestServer::selectNoServer();
    const Ice::CommunicatorPtr communicator = SessionTest::facadeCommunicator();
    const PhysicalAudioDeviceSessionIcePtr speaker =
        PhysicalAudioDeviceSessionIce::create(communicator, nullptr, ZyrAudio::PlayDefault);
    EXPECT_FALSE(speaker->isEnabled());
    TestSupport::LogCapture log;
    speaker->setRecorderFormat(2, 16, 44100);
    speaker->openStream(2, 16, 44100);
    speaker->appendToStream(AudioTest::constantPcm(10, 2, 1));
    EXPECT_TRUE(log.lines().empty());
    speaker->destroy();
}

// Each question asks the server as it is then, however soon after the last.
TEST(SpeakerSession, each_support_question_asks_the_server_as_it_is_then)
{
    // A question whose client a loaded server turned away got no answer from
    // the server: it is asked again.
    const auto supported = [] { return TestSupport::askWhileJackAnswers(&Receiver::AudioSession::isSupported); };
    {
        JackTestServer server;
        ASSERT_TRUE(server.isUp());
        EXPECT_TRUE(supported());
        server.shutDown();
        EXPECT_FALSE(Receiver::AudioSession::isSupported())
            << "an answer from before the server went";
    }
    JackTestServer another;
    ASSERT_TRUE(another.isUp());
    EXPECT_TRUE(supported()) << "an answer from before the server came";
}

} // namespace
