// The ALSA recorder over a scripted capture PCM (the device checks, the open
// and its retries, the set-up steps, block reads and their errors, silence
// withheld), the ALSA backend on a machine without sound devices, and the
// capture thread between a scripted recorder and a recording listener.

#include "AlsaCapturePcm.h"
#include "AudioTestSupport.h"
#include "LogCapture.h"
#include "Recorder.h"
#include "RecorderThread.h"
#include "ScriptedRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using AudioTest::loudBlock;
using ZyrAudio::CapturePcm;
using ZyrAudio::Recorder;

// What a scripted PCM was asked and how it answers. Reads: each entry is a
// frame count (filled with loud frames whose first sample is the entry's
// value) or a negative error; once the script is used up, reads would block.
struct PcmScript
{
    bool devicesPresent = true;
    // Each open() takes one result from the front. Anything but 0 is returned to the recorder and
    // leaves the PCM closed.
    std::deque<int> openResults; // 0 once used up
    // configure() answers with this value, so StepsDone means that the whole set-up succeeded and
    // any other step names the one that failed.
    CapturePcm::Step failingStep = CapturePcm::StepsDone;
    std::deque<long> reads;
    int fillValue = 5000;

    int opens = 0;
    // Counts only closes that found the PCM open, so a repeated close does not disturb the number.
    int closes = 0;
    bool open = false; // whether the PCM is open now
    int prepares = 0;
    // The size of each read request in call order, including requests answered with an error or
    // with "would block".
    std::vector<std::size_t> framesAsked;
    std::vector<unsigned> configured; // channels, rate, buffer time, period time
};

// The recorder owns this PCM, so the test sees it only through the script it shares by reference.
// The script must therefore outlive the recorder, which holds because each test declares the
// script first.
class ScriptedPcm final : public CapturePcm
{
public:
    explicit ScriptedPcm(PcmScript& script) : m_script(script) {}
    bool devicesPresent() override { return m_script.devicesPresent; }
    int open() override
    {
        ++m_script.opens;
        int result = 0;
        if (!m_script.openResults.empty()) {
            result = m_script.openResults.front();
            m_script.openResults.pop_front();
        }
        m_open = result == 0;
        m_script.open = m_open;
        return result;
    }
    bool isOpen() const override { return m_open; }
    Step configure(unsigned channels, unsigned rate, unsigned bufferTimeUs, unsigned periodTimeUs) override
    {
        // Noted before the scripted failure is returned, and read() later takes the channel count
        // from here to size its frames.
        m_script.configured = {channels, rate, bufferTimeUs, periodTimeUs};
        return m_script.failingStep;
    }
    bool bufferTime(unsigned& us) override { return (us = 120000), true; }
    bool periodTime(unsigned& us) override { return (us = 40000), true; }
    bool rate(unsigned& samplesPerSec) override { return (samplesPerSec = 44100), true; }
    long read(std::uint8_t* buffer, std::size_t frames) override
    {
        m_script.framesAsked.push_back(frames);
        // An exhausted script behaves like a device with nothing ready, so a test that runs past
        // its entries gets empty blocks instead of an error.
        if (m_script.reads.empty())
            return -EAGAIN;
        const long result = m_script.reads.front();
        m_script.reads.pop_front();
        // Zero and negative answers go back to the recorder without touching the buffer.
        if (result > 0) {
            // Loud frames of the configured channel count (a stereo block cut to it).
            const std::size_t channels = m_script.configured.empty() ? 2 : m_script.configured[0];
            // loudBlock() makes 4 bytes a frame, while the copy takes frames x channels x 2 bytes:
            // 320 mono frames use 640 of the 1280 bytes made. The copy is not limited by the
            // frames asked for, so a script entry must not exceed what the recorder will request
            // at that point.
            const std::vector<std::uint8_t> block = loudBlock(static_cast<std::size_t>(result), m_script.fillValue);
            std::copy(block.begin(),
                      block.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(result) * channels * 2),
                      buffer);
        }
        return result;
    }
    // The comma expression counts the call and then returns 0, so recovery from an overrun
    // succeeds here.
    int prepare() override { return ++m_script.prepares, 0; }
    void close() override
    {
        if (m_open)
            ++m_script.closes;
        m_open = false;
        m_script.open = false;
    }

private:
    PcmScript& m_script;
    bool m_open = false;
};

// Hands the PCM over to the recorder. What it was asked can afterwards be read only from the
// script.
std::unique_ptr<Recorder> recorderOn(PcmScript& script)
{
    return std::unique_ptr<Recorder>(new Recorder(0, std::unique_ptr<CapturePcm>(new ScriptedPcm(script))));
}

// Joins the low and high byte and narrows to 16 bits so that negative samples keep their sign. An
// empty block makes at() throw, which fails the test instead of reading out of bounds.
int firstSample(const std::vector<std::uint8_t>& block)
{
    return static_cast<std::int16_t>(block.at(0) | (block.at(1) << 8));
}

TEST(Recorder, opens_the_default_pcm_for_40_ms_blocks_of_cd_stereo)
{
    TestSupport::LogCapture log;
    PcmScript script;
    // 40 ms at 44100 Hz are 1764 frames, here delivered as 1000 + 764.
    script.reads = {1000, 764};
    auto recorder = recorderOn(script);
    EXPECT_EQ(2, recorder->getChannels());
    EXPECT_EQ(16, recorder->getBitsPerChannel());
    EXPECT_EQ(44100u, recorder->getSamplesPerSec());
    EXPECT_FALSE(recorder->isVadiduRarizuAudioDevice());

    recorder->startRecording();
    ASSERT_TRUE(script.open);
    EXPECT_EQ((std::vector<unsigned>{2, 44100, 120000, 40000}), script.configured);
    for (const char* line :
         {"DEBUG - Recorder::startRecording: using default audio device",
          "DEBUG - Recorder::startRecording: actual buffer time (usec): 120000",
          "DEBUG - Recorder::startRecording: actual period time (usec): 40000",
          "DEBUG - Recorder::startRecording: rate (samp/sec): 44100"})
        EXPECT_TRUE(log.contains(line)) << line;

    // Two reads make one block, the second asked for the frames still missing
    // and written after the first.
    const std::vector<std::uint8_t>& block = recorder->getAudioBuffer();
    // 1764 frames x 2 channels x 2 bytes.
    ASSERT_EQ(7056u, block.size());
    EXPECT_EQ((std::vector<std::size_t>{1764, 764}), script.framesAsked);
    EXPECT_EQ(5000, firstSample(block));
    // Byte 4000 is frame 1000 at 4 bytes a frame. The first read filled only bytes 0 to 3999, so a
    // loud value here proves that the second read was placed behind it.
    EXPECT_EQ(5000, static_cast<std::int16_t>(block[4000] | (block[4001] << 8))) << "frame 1000 starts the second read";

    recorder->stopRecording();
    EXPECT_FALSE(script.open);
    EXPECT_EQ(1, script.closes);
}

TEST(Recorder, a_machine_without_sound_devices_or_a_refused_device_gives_empty_blocks)
{
    TestSupport::LogCapture log;
    PcmScript script;
    script.devicesPresent = false;
    auto recorder = recorderOn(script);
    recorder->startRecording();
    EXPECT_TRUE(log.contains("ERROR - Recorder::startRecording: audio device not found"));
    EXPECT_TRUE(recorder->getAudioBuffer().empty());
    // The check for devices comes before any attempt to open, so the PCM is left alone.
    EXPECT_EQ(0, script.opens);

    PcmScript refused;
    auto other = recorderOn(refused);
    // A refused device also blocks recording: the start that follows neither opens the PCM nor
    // yields data. Choosing the default device afterwards makes the same recorder usable again.
    EXPECT_FALSE(other->setDevice(ZyrAudio::AudioDeviceMixerInput));
    EXPECT_FALSE(other->setDevice(ZyrAudio::AudioDeviceAlternative));
    other->startRecording();
    EXPECT_TRUE(other->getAudioBuffer().empty());
    EXPECT_EQ(0, refused.opens);
    EXPECT_TRUE(other->setDevice(ZyrAudio::AudioDeviceDefault));
    other->startRecording();
    EXPECT_EQ(1, refused.opens);
}

TEST(Recorder, a_refused_connection_is_tried_again_after_12_empty_blocks_other_open_errors_are_final)
{
    TestSupport::LogCapture log;
    PcmScript script;
    // -111 is the refused connection. Two refusals and then a success need three opens: one from
    // startRecording() and one at the end of each round below.
    script.openResults = {-111, -111, 0};
    script.reads = {1764};
    auto recorder = recorderOn(script);
    recorder->startRecording();
    EXPECT_EQ(1, script.opens);
    for (int round = 1; round <= 2; ++round) {
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(recorder->getAudioBuffer().empty());
        // After 12 empty blocks the count of opens still equals the round number, and the 13th
        // call raises it by one: 1 to 2 in the first round, 2 to 3 in the second.
        EXPECT_EQ(round, script.opens) << "no attempt while counting down";
        recorder->getAudioBuffer(); // the 13th tries again
        EXPECT_EQ(round + 1, script.opens);
    }
    EXPECT_TRUE(script.open);
    EXPECT_FALSE(log.contains("unable to open")) << "a refused connection is not an error";

    PcmScript missing;
    missing.openResults = {-2};
    auto gone = recorderOn(missing);
    gone->startRecording();
    EXPECT_TRUE(log.contains("ERROR - Recorder::startRecording: error -2 unable to open default audio device"));
    // 14 calls go past the 13th, where a refused connection would have been tried again, so an
    // unchanged count of opens shows that this error arms no retry.
    for (int i = 0; i < 14; ++i)
        ASSERT_TRUE(gone->getAudioBuffer().empty());
    EXPECT_EQ(1, missing.opens);
}

TEST(Recorder, a_failed_set_up_step_is_logged_and_closes_the_pcm)
{
    // Indexed by the step's enum value, so the order must match CapturePcm::Step. A step added to
    // the enum needs its message here, or the loop below reads past the end of the list.
    const std::vector<std::string> messages{
        "unable to obtain default parameters", "unable to set PCM access mode", "unable to set PCM format",
        "unable to set PCM channels",          "unable to set PCM rate",        "unable to set buffer time",
        "unable to set period time",           "unable to set PCM hw parameters"};
    for (int step = CapturePcm::StepDefaults; step < CapturePcm::StepsDone; ++step) {
        // Log, script and recorder are made anew for each step, so no message or open state
        // carries over from the step before.
        TestSupport::LogCapture log;
        PcmScript script;
        script.failingStep = static_cast<CapturePcm::Step>(step);
        auto recorder = recorderOn(script);
        recorder->startRecording();
        EXPECT_TRUE(log.contains("ERROR - Recorder::startRecording: " + messages[static_cast<std::size_t>(step)]))
            << step;
        EXPECT_FALSE(script.open) << step;
        // The actual values are reported only after a complete set-up, so a failed step must leave
        // this line out.
        EXPECT_FALSE(log.contains("actual buffer time")) << step;
    }
}

// How one read answer ends a block.
struct ReadCase
{
    // Answers given in order within a single getAudioBuffer() call. Entries left over when the
    // block ends are not checked.
    std::deque<long> reads;
    std::size_t blockBytes;
    // With nullptr the test makes no check of the log at all.
    const char* logLine; // nullptr: none
    int prepares;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of ReadCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << "reads";
    for (long r : c.reads)
        *os << ' ' << r;
}

class RecorderReads : public testing::TestWithParam<ReadCase>
{
};

// Runs one block against one scripted sequence and compares the block's size, the log line if one
// is named, and the calls of prepare(). A size of 0 stands for every way in which a block can
// fail.
TEST_P(RecorderReads, each_answer_of_the_pcm_ends_the_block_as_it_should)
{
    const ReadCase c = GetParam();
    TestSupport::LogCapture log;
    PcmScript script;
    script.reads = c.reads;
    auto recorder = recorderOn(script);
    recorder->startRecording();
    EXPECT_EQ(c.blockBytes, recorder->getAudioBuffer().size());
    if (c.logLine) {
        EXPECT_TRUE(log.contains(c.logLine)) << log.text();
    }
    EXPECT_EQ(c.prepares, script.prepares);
}

// Six answers without data are tolerated in one block and the seventh ends it empty, even though
// 1764 frames would have come next. Answers of 0 and -EAGAIN share one count: the mixed case has
// four of the one and three of the other. Waiting does not lose data already read, as 882 frames,
// six waits and 882 more still make 1764 frames or 7056 bytes. Among the errors only the overrun
// (-EPIPE) calls prepare() and is logged as DEBUG. The others are logged as ERROR and leave the
// PCM as it is.
INSTANTIATE_TEST_SUITE_P(
    Recorder, RecorderReads,
    testing::Values(ReadCase{{-EAGAIN, -EAGAIN, -EAGAIN, -EAGAIN, -EAGAIN, -EAGAIN, 1764}, 7056, nullptr, 0},
                    ReadCase{{-EAGAIN, -EAGAIN, -EAGAIN, -EAGAIN, -EAGAIN, -EAGAIN, -EAGAIN, 1764}, 0, nullptr, 0},
                    ReadCase{{882, -EAGAIN, -EAGAIN, -EAGAIN, -EAGAIN, -EAGAIN, -EAGAIN, 882}, 7056, nullptr, 0},
                    // A read of no frames waits and counts as one that would block: a
                    // PCM that keeps answering 0 must not spin the capture thread (nor
                    // hold off a stop) for as long as it does.
                    ReadCase{{0, 0, 0, 0, 0, 0, 1764}, 7056, nullptr, 0},
                    ReadCase{{0, 0, 0, 0, 0, 0, 0, 1764}, 0, nullptr, 0},
                    ReadCase{{0, -EAGAIN, 0, -EAGAIN, 0, -EAGAIN, 0, 1764}, 0, nullptr, 0},
                    ReadCase{{-EPIPE}, 0, "DEBUG - Recorder::getAudioBuffer: overrun occurred", 1},
                    ReadCase{{-EBADFD}, 0, "ERROR - Recorder::getAudioBuffer: PCM is not in the right state", 0},
                    ReadCase{{-ESTRPIPE}, 0, "ERROR - Recorder::getAudioBuffer: a suspend event occurred", 0},
                    ReadCase{{-EBUSY}, 0, "ERROR - Recorder::getAudioBuffer: resources are not available", 0},
                    ReadCase{{-EIO}, 0, "ERROR - Recorder::getAudioBuffer: error from read", 0}));

TEST(Recorder, quiet_blocks_are_withheld)
{
    PcmScript script;
    script.reads = {1764, 1764};
    // Frames alternate between +100 and -100. The other tests use 5000, a span of 10000, which
    // counts as loud.
    script.fillValue = 100; // a span of 200: quiet
    auto recorder = recorderOn(script);
    recorder->startRecording();
    EXPECT_TRUE(recorder->getAudioBuffer().empty()) << "quiet from the start";
    EXPECT_TRUE(recorder->getAudioBuffer().empty());
    // Silence is judged after the full 1764 frames have been taken from the PCM, so withheld sound
    // does not pile up in the device.
    EXPECT_EQ((std::vector<std::size_t>{1764, 1764}), script.framesAsked) << "each read whole";
}

TEST(Recorder, a_new_format_reopens_an_open_pcm_with_its_block_size_and_the_same_format_changes_nothing)
{
    PcmScript script;
    auto recorder = recorderOn(script);
    recorder->startRecording();
    // This is the format the recorder starts with, so the running PCM must be neither closed nor
    // opened again.
    recorder->setFormat(2, 16, 44100);
    EXPECT_EQ(1, script.opens);
    EXPECT_EQ(0, script.closes);

    recorder->setFormat(1, 16, 8000);
    EXPECT_EQ(1, script.closes);
    EXPECT_EQ(2, script.opens);
    // Buffer and period are given as times, so they stay the same at the new rate. Only the frames
    // in a block change: 8000 x 0.04 = 320.
    EXPECT_EQ((std::vector<unsigned>{1, 8000, 120000, 40000}), script.configured);
    // Blocks of 40 ms in the new format: 320 frames of 2 bytes.
    script.reads = {320};
    script.fillValue = 6000;
    EXPECT_EQ(640u, recorder->getAudioBuffer().size());
    EXPECT_EQ(320u, script.framesAsked.back());
}

TEST(AlsaCapturePcm, sees_whether_the_machine_has_sound_devices)
{
    struct stat status;
    const bool present = ::stat("/dev/snd", &status) == 0;
    ZyrAudio::AlsaCapturePcm pcm;
    // Holds on every machine. The rest of the test runs only without /dev/snd, since starting the
    // recorder elsewhere could open real hardware.
    EXPECT_EQ(present, pcm.devicesPresent());
    if (present)
        GTEST_SKIP() << "this machine has /dev/snd: the missing-device path is not reachable here";
    TestSupport::LogCapture log;
    Recorder recorder(0, std::unique_ptr<CapturePcm>(new ZyrAudio::AlsaCapturePcm));
    recorder.startRecording();
    EXPECT_TRUE(log.contains("ERROR - Recorder::startRecording: audio device not found"));
    EXPECT_TRUE(recorder.getAudioBuffer().empty());
}

// The capture thread between a scripted recorder and a recording listener.
struct CaptureThread
{
    std::shared_ptr<AudioTest::ScriptedRecorder> recorder = std::make_shared<AudioTest::ScriptedRecorder>();
    AudioTest::RecordingListener listener;
    ZyrAudio::RecorderThreadPtr thread;

    explicit CaptureThread(const ZyrAudio::IMixerPtr& mixer = nullptr)
        : thread(new ZyrAudio::RecorderThread(listener, recorder, mixer))
    {
        thread->start();
    }
    void stop()
    {
        // The join makes the listener's events and the recorder's counters final before the test
        // compares them. This also works when the thread has already ended by itself.
        thread->stop();
        thread->getThreadControl().join();
    }
};

TEST(RecorderThread, passes_blocks_on_and_says_once_when_they_stop)
{
    CaptureThread capture;
    for (int value : {1001, 1002})
        capture.recorder->push(loudBlock(1764, value));
    // Two empty blocks in a row must give a single pause, and the next loud block must bring
    // sending back.
    capture.recorder->push({});
    capture.recorder->push({});
    capture.recorder->push(loudBlock(1764, 1003));
    ASSERT_TRUE(capture.listener.waitFor("send 7056 1003"));
    capture.stop();
    // After 1003 the script is empty, so the thread may meet further empty blocks before it is
    // stopped. However many there are, one closing pause is expected.
    EXPECT_EQ((std::vector<std::string>{"send 7056 1001", "send 7056 1002", "pause", "send 7056 1003", "pause"}),
              capture.listener.events());
    EXPECT_EQ(1, capture.recorder->starts());
    EXPECT_EQ(1, capture.recorder->stops());
}

TEST(RecorderThread, a_failure_ends_the_thread_with_the_recorder_stopped)
{
    TestSupport::LogCapture log;
    CaptureThread capture;
    // getAudioBuffer() returns an empty block when its patience runs out, and that would add a
    // pause to the events. A long patience keeps the thread waiting until failReads() wakes it.
    capture.recorder->setPatience(std::chrono::seconds(60)); // no empty block in between
    capture.recorder->push(loudBlock(1764, 1001));
    ASSERT_TRUE(capture.listener.waitFor("send 7056 1001"));
    capture.recorder->failReads();
    ASSERT_TRUE(AudioTest::waitUntil([&] { return !capture.thread->isAlive(); }));
    capture.stop();
    EXPECT_TRUE(log.contains("ERROR - RecorderThread::run - unknown exception, recorder thread stopped"));
    // The thread stopped the recorder when it failed, and the later stop() must not do so a second
    // time.
    EXPECT_EQ(1, capture.recorder->stops());
    EXPECT_EQ((std::vector<std::string>{"send 7056 1001"}), capture.listener.events()) << "no pause after a failure";
}

// A mixer whose master volume the test turns.
class TurnedMixer final : public ZyrAudio::IMixer
{
public:
    // Atomic because the test changes it while the capture thread reads it.
    std::atomic<double> volume{0.8};
    std::int32_t setOutputDevice(ZyrAudio::AudioDevice) override { return 1; }
    std::int32_t setInputDevice(ZyrAudio::AudioDevice) override { return 1; }
    // The one call that answers 0 and delivers a value. The others return 1 and leave their
    // arguments untouched.
    std::int32_t getVolume(ZyrAudio::MixerLine, double* v) override { return (*v = volume), 0; }
    std::int32_t setVolume(ZyrAudio::MixerLine, double) override { return 1; }
    std::int32_t getMute(ZyrAudio::MixerLine, std::uint64_t*) override { return 1; }
    std::int32_t setMute(ZyrAudio::MixerLine, std::uint64_t) override { return 1; }
    std::int32_t setInput(ZyrAudio::MixerLine) override { return 1; }
};

TEST(RecorderThread, given_a_mixer_it_passes_changes_of_the_master_volume_on)
{
    TestSupport::LogCapture log;
    const auto mixer = std::make_shared<TurnedMixer>();
    CaptureThread capture(mixer);
    capture.recorder->push(loudBlock(1764, 1001));
    ASSERT_TRUE(capture.listener.waitFor("send 7056 1001")); // the loop runs: the volume was read
    // Changed only after the thread has seen 0.8. Set earlier, 0.5 could be taken as the starting
    // volume and would then never be reported.
    mixer->volume = 0.5;
    EXPECT_TRUE(capture.listener.waitFor("volume 0.500000"));
    capture.stop();
    EXPECT_TRUE(log.contains("DEBUG - Mute will not be monitored with real audio hardware."));
    const std::vector<std::string> events = capture.listener.events();
    // The volume stays at 0.5 until the stop, so later passes of the loop must not report it
    // again.
    EXPECT_EQ(1, std::count(events.begin(), events.end(), "volume 0.500000"));
    EXPECT_EQ(0, std::count(events.begin(), events.end(), "volume 0.800000")) << "only changes are passed on";
}

} // namespace
