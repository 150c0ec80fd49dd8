// The microphone channel: microphone device sessions paired with the loopback
// test sender's microphone halves. With a scripted recorder: the stream calls
// the sender sees, the formats it asks for, the guards on the calls, enabling
// through the session interface, leaving the capture. With the ALSA recorder:
// a capture device defined in this program's own ALSA configuration (the file
// plugin reading a known stream from a pipe at real-time pace) reaches every
// enabled session, resampled as each asked, with silence withheld and faded.
// Record mode 0 finds no recorder, and the channel stays unsupported.

#include "AudioTestSupport.h"
#include "DeviceFactoryLists.h"
#include "IceFacade.h"
#include "LogCapture.h"
#include "MicSession.h"
#include "OwnSoundDevices.h"
#include "Resampler.h"
#include "ScriptedRecorder.h"
#include "SenderDeviceFactory.h"
#include "SessionFixture.h"
#include "Silencer.h"
#include "SoundDevices.h"
#include "ThreadsThatCannotStart.h"
#include "VirtualAudioDeviceSessionIce.h"

#include <ReceiverSessionIce.h>

#include <IceUtil/UUID.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Before any thread: /dev/snd for this process, and its own ALSA configuration.
const std::string g_soundDevicesProblem = AudioTest::provideSoundDeviceDirectory();
AudioTest::PipedCaptureDevice g_captureDevice;

using AudioTest::loudBlock;
using AudioTest::ScriptedRecorder;
using AudioTest::waitUntil;
using SessionTest::connectWithDevices;
using SessionTest::LinkedSession;
using TestPeer::SenderMicDevicePtr;
using ZyrAudio::RecordMode;
using ZyrAudio::RecordModeCapture;
using ZyrAudio::RecordModeDefault;
using ZyrAudio::VirtualAudioDeviceSessionIce;
using ZyrAudio::VirtualAudioDeviceSessionIcePtr;

// Every recorder the receiver makes while it lives is scripted.
struct ScriptedCapture
{
    std::vector<std::shared_ptr<ScriptedRecorder>> made;
    AudioTest::OwnRecorders recorders{[this] {
        made.push_back(std::make_shared<ScriptedRecorder>());
        return made.back();
    }};
    ScriptedRecorder& recorder() { return *made.at(0); }
    // Whether the process's capture has ended: every recorder made was stopped.
    bool ended() const
    {
        return std::all_of(made.begin(), made.end(), [](const std::shared_ptr<ScriptedRecorder>& r) {
            return r->stops() >= 1;
        });
    }
};

// One microphone channel: the receiver's half and the sender's.
struct Mic
{
    VirtualAudioDeviceSessionIcePtr receiver;
    SenderMicDevicePtr sender;
    const TestPeer::CallLog& received() const { return sender->received(); }
    std::size_t count(const char* operation) const { return received().count(operation); }
};

// A receiver session linked to a started test sender; microphone channels are
// made through its device factory with the record mode a test asks for. Every
// channel leaves the capture before the next test.
class MicChannels
{
public:
    MicChannels() { connectWithDevices(m_session, *m_sender); }
    ~MicChannels()
    {
        // The channels the factory did not make are taken down here.
        for (const Mic& mic : m_mics) {
            mic.receiver->disable();
            mic.receiver->destroy();
        }
        m_session.disconnect(DisconnectByReceiver);
        m_sender->stop();
        m_mics.clear();
    }

    Mic add(RecordMode mode)
    {
        const ZyrCore::ReceiverSessionIcePtr factory = m_session.getDeviceFactory();
        VirtualAudioDeviceSessionIcePtr device;
        if (mode == RecordModeDefault) {
            device = factory->createVirtualMicDevice();
        } else {
            // The factory makes its microphones in record mode 0 only, which no
            // recorder here serves: one of another mode is paired here as the
            // factory pairs its own, with the sender's half aimed at the
            // factory's connection.
            const Ice::ObjectAdapterPtr adapter = Receiver::IceFacade::Instance()->getAdapter();
            device = VirtualAudioDeviceSessionIce::create(SessionTest::facadeCommunicator(), adapter, mode);
            const Ice::ObjectPrx half =
                ZyrCore::SenderSessionIceIntfPrx::uncheckedCast(factory->getRemoteTwowayProxy())
                    ->createPhysicalMicDevice();
            device->setTimeout(factory->getTimeout());
            device->connect(ZyrCore::SessionIceIntfPrx::uncheckedCast(factory->getProxy(half)), adapter, "",
                            IceUtil::generateUUID(), IceUtil::generateUUID());
        }
        const Mic mic{device, m_sender->deviceFactory()->latest<TestPeer::SenderMicDevice>()};
        EXPECT_TRUE(waitUntil([&] { return mic.sender->isConnected(); }));
        m_mics.push_back(mic);
        return mic;
    }
    // Lets go of a channel's handles here.
    void release(const Mic& mic)
    {
        m_mics.erase(std::remove_if(m_mics.begin(), m_mics.end(),
                                    [&mic](const Mic& m) { return m.receiver.get() == mic.receiver.get(); }),
                     m_mics.end());
    }
    LinkedSession& session() { return m_session; }
    TestPeer::TestSender& sender() { return *m_sender; }

private:
    // The stream calls are one-way: dispatched one at a time per connection,
    // they reach the sender's log in the order they were sent.
    static std::unique_ptr<TestPeer::TestSender> startSerialisedSender()
    {
        SessionTest::facadeCommunicator();
        TestPeer::SenderOptions options;
        options.properties.push_back("Ice.ThreadPool.Server.Serialize=1");
        std::unique_ptr<TestPeer::TestSender> sender(new TestPeer::TestSender(options, TestPeer::SenderScript()));
        sender->start();
        return sender;
    }

    std::unique_ptr<TestPeer::TestSender> m_sender = startSerialisedSender();
    LinkedSession m_session;
    std::vector<Mic> m_mics;
};

// What the listener sends of one captured block in a format.
std::vector<std::uint8_t> converted(const std::vector<std::uint8_t>& block, int channels, int rate)
{
    ZyrAudio::Resampler resampler;
    resampler.setInputFormat(2, ZyrAudio::Type16Bit, 44100);
    resampler.setOutputFormat(static_cast<std::uint64_t>(channels), ZyrAudio::Type16Bit,
                              static_cast<std::uint64_t>(rate));
    resampler.startStream();
    std::vector<std::uint8_t> out;
    resampler.resample(block, out);
    return out;
}

TEST(MicChannel, the_first_block_opens_and_starts_the_stream_and_a_pause_in_the_capture_pauses_it)
{
    ScriptedCapture capture;
    MicChannels channels;
    const Mic mic = channels.add(RecordModeCapture);
    EXPECT_FALSE(mic.receiver->isEnabled()) << "a microphone session starts disabled";
    mic.receiver->enable();
    ASSERT_TRUE(mic.received().waitFor("setStreamVolume"));

    const std::vector<std::uint8_t> block = loudBlock(1764, 3000);
    capture.recorder().push(block);
    capture.recorder().push({});
    capture.recorder().push(loudBlock(1764, 3001));
    ASSERT_TRUE(mic.received().waitFor("appendToStream", 2));
    std::vector<std::string> operations = mic.received().operations();
    operations.resize(8); // a pause may follow, when the capture has no block for a while
    EXPECT_EQ((std::vector<std::string>{"setStreamVolume", "openStream", "pauseStream", "startStream",
                                        "appendToStream", "pauseStream", "startStream", "appendToStream"}),
              operations);
    EXPECT_EQ("1.000000", mic.received().calls("setStreamVolume").at(0).arguments);
    EXPECT_EQ("2,16,22050", mic.received().calls("openStream").at(0).arguments);
    EXPECT_EQ(converted(block, 2, 22050), mic.received().calls("appendToStream").at(0).bytes);
    EXPECT_EQ(3528u, mic.received().calls("appendToStream").at(0).bytes.size()) << "1764 frames become 882";

    mic.receiver->disable();
    EXPECT_EQ("pauseStream", mic.received().operations().back()) << "paused on the way out";
    EXPECT_TRUE(capture.ended()) << "the last session out stops the capture";
}

TEST(MicChannel, each_format_the_sender_asks_for_is_announced_before_the_next_block_and_used_for_it)
{
    TestSupport::LogCapture log;
    ScriptedCapture capture;
    MicChannels channels;
    const Mic mic = channels.add(RecordModeCapture);
    mic.receiver->enable();
    const std::vector<std::uint8_t> block = loudBlock(1764, 3000);
    std::size_t appended = 0;
    auto send = [&] {
        capture.recorder().push(block);
        return mic.received().waitFor("appendToStream", ++appended);
    };

    mic.sender->setRecorderFormat(1, 16, 11025);
    ASSERT_TRUE(send());
    EXPECT_EQ("1,16,11025", mic.received().calls("setStreamFormat").at(0).arguments);
    EXPECT_EQ("1,16,11025", mic.received().calls("openStream").at(0).arguments);
    EXPECT_EQ(converted(block, 1, 11025), mic.received().calls("appendToStream").back().bytes);

    // No channels: announced, and the conversion stays as it was.
    mic.sender->setRecorderFormat(0, 16, 11025);
    ASSERT_TRUE(send());
    EXPECT_EQ("0,16,11025", mic.received().calls("setStreamFormat").back().arguments);
    EXPECT_EQ(converted(block, 1, 11025), mic.received().calls("appendToStream").back().bytes);
    EXPECT_FALSE(log.contains("SessionAudioListener")) << log.text();

    // 8 bits: announced, but the previous conversion stays.
    mic.sender->setRecorderFormat(1, 8, 11025);
    ASSERT_TRUE(send());
    EXPECT_EQ("1,8,11025", mic.received().calls("setStreamFormat").back().arguments);
    EXPECT_TRUE(log.contains(
        "ERROR - SessionAudioListener::setupResampler: don't know what to do with 8 bitsPerChannel or 16"));
    EXPECT_EQ(converted(block, 1, 11025), mic.received().calls("appendToStream").back().bytes);

    mic.sender->setRecorderFormat(2, 16, 88200);
    ASSERT_TRUE(send());
    EXPECT_EQ("2,16,88200", mic.received().calls("setStreamFormat").back().arguments);
    EXPECT_EQ(converted(block, 2, 88200), mic.received().calls("appendToStream").back().bytes);
}

TEST(MicChannel, every_enabled_session_gets_each_block_and_a_disabled_one_none)
{
    ScriptedCapture capture;
    MicChannels channels;
    const Mic mono = channels.add(RecordModeCapture);
    const Mic stereo = channels.add(RecordModeCapture);
    const Mic idle = channels.add(RecordModeCapture);
    mono.sender->setRecorderFormat(1, 16, 11025);
    mono.receiver->enable();
    stereo.receiver->enable();
    ASSERT_EQ(1u, capture.made.size()) << "one recorder for the process";

    capture.recorder().push(loudBlock(1764, 3000));
    capture.recorder().push(loudBlock(1764, 3001));
    ASSERT_TRUE(mono.received().waitFor("appendToStream", 2));
    ASSERT_TRUE(stereo.received().waitFor("appendToStream", 2));
    EXPECT_EQ(882u, mono.received().calls("appendToStream").at(1).bytes.size());
    EXPECT_EQ(3528u, stereo.received().calls("appendToStream").at(1).bytes.size());
    EXPECT_TRUE(idle.received().calls().empty());
}

TEST(MicChannel, the_sender_switches_the_session_through_the_session_interface)
{
    TestSupport::LogCapture log;
    ScriptedCapture capture;
    MicChannels channels;
    const Mic mic = channels.add(RecordModeCapture);

    mic.sender->switchReceiver(true);
    EXPECT_TRUE(mic.receiver->isEnabled());
    ASSERT_TRUE(mic.received().waitFor("setStreamVolume")) << "joined the capture";
    mic.receiver->enable();
    EXPECT_TRUE(log.contains("ERROR - VirtualAudioDeviceSessionIce::enable - already enabled"));
    ASSERT_EQ(1u, capture.made.size());
    capture.recorder().push(loudBlock(1764, 3000));
    ASSERT_TRUE(mic.received().waitFor("appendToStream"));
    EXPECT_EQ(1u, mic.count("setStreamVolume")) << "joined once";

    mic.sender->switchReceiver(false);
    EXPECT_FALSE(mic.receiver->isEnabled());
    EXPECT_TRUE(capture.ended());
}

TEST(MicChannel, stream_calls_wait_for_the_pairing_and_after_a_failed_call_only_close_goes_out)
{
    {
        TestSupport::LogCapture log;
        const VirtualAudioDeviceSessionIcePtr lonely =
            VirtualAudioDeviceSessionIce::create(SessionTest::facadeCommunicator(), nullptr, RecordModeCapture);
        lonely->openStream(2, 16, 22050);
        lonely->appendToStream(loudBlock(10, 1));
        lonely->pauseStream();
        lonely->closeStream();
        lonely->destroy();
        EXPECT_TRUE(log.lines().empty()) << log.text();
    }

    TestSupport::LogCapture log;
    ScriptedCapture capture;
    MicChannels channels;
    const Mic mic = channels.add(RecordModeCapture);
    mic.receiver->enable();
    capture.recorder().push(loudBlock(1764, 3000));
    ASSERT_TRUE(mic.received().waitFor("appendToStream"));

    channels.sender().stop(); // gone without a word
    // A call that goes out before the receiver has read the close is lost
    // without an error (the calls are oneway); one of the next ones fails: the
    // start or the append of a block, or the pause when the next block is late.
    const std::string failed = "ERROR - VirtualAudioDeviceSessionIce::";
    ASSERT_TRUE(waitUntil([&] {
        if (capture.recorder().drained())
            capture.recorder().push(loudBlock(1764, 3001));
        return log.contains(failed);
    })) << log.text();
    EXPECT_FALSE(mic.receiver->isAlive());
    EXPECT_TRUE(mic.receiver->isConnected());
    capture.recorder().push({});
    capture.recorder().push(loudBlock(1764, 3002));
    ASSERT_TRUE(waitUntil([&] { return capture.recorder().drained(); }));
    auto occurrences = [&log](const std::string& needle) {
        const std::string text = log.text();
        std::size_t n = 0;
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(1u, occurrences(failed)) << "logged once, not retried:\n" << log.text();
    mic.receiver->openStream(2, 16, 22050);
    mic.receiver->pauseStream();
    mic.receiver->closeStream();
    EXPECT_EQ(2u, occurrences(failed)) << log.text();
    EXPECT_EQ(1u, occurrences("VirtualAudioDeviceSessionIce::closeStream: ")) << "close still goes out while paired";
}

TEST(MicChannel, a_session_that_goes_leaves_the_others_capturing)
{
    ScriptedCapture capture;
    MicChannels channels;
    const Mic staying = channels.add(RecordModeCapture);
    Mic going = channels.add(RecordModeCapture);
    staying.receiver->enable();

    // Never enabled, then taken down and let go of.
    going.receiver->destroy();
    channels.release(going);
    going.receiver = nullptr;
    capture.recorder().push(loudBlock(1764, 3000));
    EXPECT_TRUE(staying.received().waitFor("appendToStream"));
    EXPECT_FALSE(capture.ended());
}

// A capture thread that could not start stays with the subsystem until the last
// session leaves, and cannot be joined then: disabling a session logs that, and
// a session that goes while enabled is taken down all the same.
TEST(MicChannel, leaving_a_capture_whose_thread_never_started_is_logged_and_the_session_still_goes)
{
    TestSupport::LogCapture log(2);
    ScriptedCapture capture;
    MicChannels channels;

    const Mic disabled = channels.add(RecordModeCapture);
    {
        const AudioTest::ThreadsThatCannotStart noThreads;
        disabled.receiver->enable();
    }
    ASSERT_TRUE(log.contains("while creating or starting recorder thread")) << log.text();
    disabled.receiver->disable();
    EXPECT_TRUE(log.contains("ERROR - VirtualAudioDeviceSessionIce::disable: ")) << log.text();

    Mic going = channels.add(RecordModeCapture);
    {
        const AudioTest::ThreadsThatCannotStart noThreads;
        going.receiver->enable();
    }
    going.receiver->destroy();
    channels.release(going);
    going.receiver = nullptr; // the last handle: the session leaves the capture as it goes
    EXPECT_TRUE(log.contains("ERROR - VirtualAudioDeviceSessionIce::~VirtualAudioDeviceSessionIce: ")) << log.text();

    // Both left: the next session starts a capture afresh.
    const Mic next = channels.add(RecordModeCapture);
    next.receiver->enable();
    ASSERT_EQ(3u, capture.made.size());
    capture.made.back()->push(loudBlock(1764, 3000));
    EXPECT_TRUE(next.received().waitFor("appendToStream"));
}

TEST(MicChannel, is_unsupported_here_and_record_mode_0_finds_no_recorder)
{
    EXPECT_FALSE(VirtualAudioDeviceSessionIce::isSupported());
    EXPECT_FALSE(Receiver::MicSession::isSupported());

    TestSupport::LogCapture log(4);
    MicChannels channels;
    ASSERT_NE(nullptr, channels.session().createMicSession());
    VirtualAudioDeviceSessionIcePtr made;
    for (const ZyrCore::DeviceSessionIntfPtr& device :
         TestSupport::DeviceFactoryLists::deviceSessions(*channels.session().getDeviceFactory()))
        made = made ? made : VirtualAudioDeviceSessionIcePtr::dynamicCast(device);
    ASSERT_TRUE(made);
    made->enable();
    EXPECT_TRUE(log.contains("INFO  - RecorderSubsystem::createRecorderAndMixer - default record device not found"))
        << "the device factory asks for mode 0";
    made->disable();

    const Mic mic = channels.add(RecordModeDefault);

    mic.receiver->enable();
    EXPECT_TRUE(log.contains("INFO  - RecorderSubsystem::createRecorderAndMixer - default record device not found"));
    EXPECT_TRUE(mic.receiver->isEnabled());
    EXPECT_TRUE(mic.received().calls().empty()) << "not joined: no format, volume or block";
}

// The microphone's stream, as block n of the capture: low noise (quiet) for
// the first 25 blocks, a two-tone chord for 22, low noise for 12, the chord for
// 22 more, then low noise for good.
std::vector<std::uint8_t> microphone(std::size_t n)
{
    const bool loud = (n >= 25 && n < 47) || (n >= 59 && n < 81);
    std::vector<int> samples;
    samples.reserve(2 * 1764);
    for (std::size_t i = 0; i < 1764; ++i) {
        const double t = static_cast<double>(n * 1764 + i) / 44100.0;
        const double pi = 3.14159265358979;
        if (loud) {
            samples.push_back(static_cast<int>(8000 * std::sin(2 * pi * 440 * t)));
            samples.push_back(static_cast<int>(6000 * std::sin(2 * pi * 660 * t)));
        } else {
            samples.push_back(static_cast<int>(100 * std::sin(2 * pi * 50 * t)));
            samples.push_back(static_cast<int>(-100 * std::sin(2 * pi * 50 * t)));
        }
    }
    return AudioTest::pcm(samples);
}

// The blocks a fresh recorder delivers of the stream: silence withheld, and
// the blocks around it faded.
std::vector<std::vector<std::uint8_t>> delivered(std::size_t blocks)
{
    ZyrAudio::Silencer silencer;
    std::vector<std::vector<std::uint8_t>> out;
    for (std::size_t n = 0; n < blocks; ++n) {
        std::vector<std::uint8_t> block = microphone(n);
        if (!silencer.containsSilence(2, 16, 44100, block))
            out.push_back(block);
    }
    return out;
}

// Whether a sender received exactly the delivered blocks, each converted to the
// format announced before it, from the first on.
testing::AssertionResult receivedAsConverted(const TestPeer::CallLog& log,
                                             const std::vector<std::vector<std::uint8_t>>& blocks)
{
    ZyrAudio::Resampler resampler;
    resampler.setInputFormat(2, ZyrAudio::Type16Bit, 44100);
    std::size_t next = 0;
    std::vector<std::uint8_t> expected;
    for (const TestPeer::RecordedCall& call : log.calls()) {
        if (call.operation == "openStream" || call.operation == "setStreamFormat") {
            int channels = 0, bits = 0, rate = 0;
            std::sscanf(call.arguments.c_str(), "%d,%d,%d", &channels, &bits, &rate);
            resampler.setOutputFormat(static_cast<std::uint64_t>(channels), ZyrAudio::Type16Bit,
                                      static_cast<std::uint64_t>(rate));
            resampler.startStream();
        } else if (call.operation == "appendToStream") {
            if (next == blocks.size())
                return testing::AssertionFailure() << "more packets than delivered blocks";
            resampler.resample(blocks[next], expected);
            if (call.bytes != expected)
                return testing::AssertionFailure() << "packet " << next << " differs";
            ++next;
        }
    }
    if (next != blocks.size())
        return testing::AssertionFailure() << next << " packets of " << blocks.size();
    return testing::AssertionSuccess();
}

TEST(MicChannel, the_alsa_capture_reaches_every_enabled_session_resampled_with_silence_withheld_and_faded)
{
    if (!g_soundDevicesProblem.empty())
        GTEST_SKIP() << "no /dev/snd here and none can be provided (" << g_soundDevicesProblem << ")";
    AudioTest::PipeFeeder feeder(g_captureDevice.pipePath(), microphone);
    MicChannels channels;
    const Mic mono = channels.add(RecordModeCapture);
    const Mic wide = channels.add(RecordModeCapture);
    const Mic idle = channels.add(RecordModeCapture);
    mono.sender->setRecorderFormat(1, 16, 11025);
    wide.sender->setRecorderFormat(2, 16, 88200);
    mono.receiver->enable();
    wide.receiver->enable();

    // Three pauses each: after opening, after the first quiet stretch, at the end.
    for (const Mic* mic : {&mono, &wide})
        ASSERT_TRUE(mic->received().waitFor("pauseStream", 3, std::chrono::seconds(60)))
            << "blocks written: " << feeder.written();
    mono.receiver->disable();
    wide.receiver->disable();

    std::vector<std::string> expected{"setStreamVolume", "setStreamFormat", "openStream", "pauseStream",
                                      "startStream"};
    expected.insert(expected.end(), 26, "appendToStream");
    expected.insert(expected.end(), {"pauseStream", "startStream"});
    expected.insert(expected.end(), 26, "appendToStream");
    expected.insert(expected.end(), 2, "pauseStream"); // the end of the tone, and leaving
    const std::vector<std::vector<std::uint8_t>> blocks = delivered(100);
    ASSERT_EQ(52u, blocks.size()) << "22 loud and 4 quiet blocks, twice";
    for (const Mic* mic : {&mono, &wide}) {
        EXPECT_EQ(expected, mic->received().operations());
        EXPECT_TRUE(receivedAsConverted(mic->received(), blocks));
    }
    EXPECT_EQ("1,16,11025", mono.received().calls("openStream").at(0).arguments);
    EXPECT_EQ("2,16,88200", wide.received().calls("openStream").at(0).arguments);
    EXPECT_TRUE(idle.received().calls().empty());
}

} // namespace
