// The recorder subsystem with scripted recorders (the program's own
// createRecorder hands them out) and recording listeners: one capture for every
// listener, the record modes and their devices, joining and leaving, and the
// failures it reports.

#include "AudioTestSupport.h"
#include "LogCapture.h"
#include "OwnSoundDevices.h"
#include "RecorderSubsystem.h"
#include "ScriptedRecorder.h"
#include "ThreadsThatCannotStart.h"

#include <IceUtil/ThreadException.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using AudioTest::loudBlock;
using AudioTest::RecordingListener;
using AudioTest::ScriptedRecorder;
using ZyrAudio::RecorderSubsystem;
using ZyrAudio::RecordMode;
using ZyrAudio::RecordModeCapture;
using ZyrAudio::RecordModeDefault;

// A subsystem whose recorders are scripted; it keeps every recorder it made.
struct Hub
{
    // Declared ahead of the factory and the subsystem because the factory's lambda writes here and
    // reads the accepted devices. Members are destroyed in reverse order, so the subsystem goes
    // first and this list outlives everything that uses it.
    std::vector<std::shared_ptr<ScriptedRecorder>> made;
    // The factory reads this each time the subsystem asks for a recorder, so a test that wants
    // other devices must set it before the first listener joins.
    std::set<int> accepted{ZyrAudio::AudioDeviceDefault};
    AudioTest::OwnRecorders recorders{[this] {
        made.push_back(std::make_shared<ScriptedRecorder>(accepted));
        return made.back();
    }};
    RecorderSubsystem subsystem;

    // Valid only once a listener's join has made a recorder, since back() on an empty vector is
    // undefined. After a restart it means the newest recorder, not the first.
    ScriptedRecorder& recorder() { return *made.back(); }
    // Whether the last recorder's capture runs: started by its thread, not stopped.
    bool capturing()
    {
        // The emptiness check must come first, as recorder() needs an element. The start is waited
        // for because it happens on the capture thread, possibly after addAudioListener has
        // returned.
        return !made.empty() && AudioTest::waitUntil([this] { return recorder().starts() == 1; }) &&
               recorder().stops() == 0;
    }
};

std::shared_ptr<RecordingListener> listener()
{
    return std::make_shared<RecordingListener>();
}

TEST(RecorderSubsystem, one_capture_serves_every_listener_in_the_order_they_joined)
{
    Hub hub;
    const auto first = listener();
    const auto second = listener();
    ASSERT_TRUE(hub.subsystem.addAudioListener(first, RecordModeCapture));
    ASSERT_TRUE(hub.subsystem.addAudioListener(second, RecordModeCapture));
    ASSERT_EQ(1u, hub.made.size()) << "one recorder for both";
    EXPECT_TRUE(hub.capturing());
    EXPECT_EQ((std::vector<int>{ZyrAudio::AudioDeviceAlternative, ZyrAudio::AudioDeviceDefault}),
              hub.recorder().devicesAsked())
        << "record mode 1 falls back to device 0";

    // The 1764 here arrives as 7056 bytes: two channels of 16 bits take 4 bytes, and 1764 * 4 =
    // 7056. The second number, 1001, comes back in the event and so tells one block from another.
    hub.recorder().push(loudBlock(1764, 1001));
    // An empty block reaches the listeners as a pause instead of a send.
    hub.recorder().push({});
    // Waiting for the second listener is enough: it joined last and is served last, so the first
    // has its pause by then.
    ASSERT_TRUE(second->waitFor("pause"));
    for (const auto& l : {first, second})
        EXPECT_EQ((std::vector<std::string>{"format 2,16,44100", "volume 1.000000", "send 7056 1001", "pause"}),
                  l->events());

    hub.subsystem.removeAudioListener(first);
    hub.subsystem.removeAudioListener(second);
    // Checked without waiting, so the stop must have happened by the time the last removal
    // returns.
    EXPECT_EQ(1, hub.recorder().stops());
}

TEST(RecorderSubsystem, blocks_reach_the_listeners_in_the_order_they_joined)
{
    Hub hub;
    std::vector<std::string> order;
    std::mutex mutex;
    // Listeners that write their names into one list.
    struct Named final : ZyrAudio::IAudioListener
    {
        std::string name;
        std::vector<std::string>* order;
        std::mutex* mutex;
        void sendAudio(const std::vector<std::uint8_t>&) override
        {
            // Blocks are delivered on the capture thread while the test thread polls the same
            // list, so both sides take this mutex.
            std::lock_guard<std::mutex> lock(*mutex);
            order->push_back(name);
        }
        void pauseAudio() override {}
        void setVolume(double) override {}
        void setSendAudioFormat(std::int16_t, std::int16_t, std::int32_t) override {}
    };
    std::vector<std::shared_ptr<Named>> listeners;
    // The names are deliberately out of alphabetical order, so serving the listeners sorted by
    // name would give a, b, c and fail the comparison below.
    for (const char* name : {"c", "a", "b"}) {
        listeners.push_back(std::make_shared<Named>());
        listeners.back()->name = name;
        listeners.back()->order = &order;
        listeners.back()->mutex = &mutex;
        ASSERT_TRUE(hub.subsystem.addAudioListener(listeners.back(), RecordModeCapture));
    }
    hub.recorder().push(loudBlock(1764, 1001));
    hub.recorder().push(loudBlock(1764, 1002));
    ASSERT_TRUE(AudioTest::waitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        // Three listeners times two blocks makes six entries.
        return order.size() == 6;
    }));
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b", "c", "a", "b"}), order);
    for (const auto& l : listeners)
        hub.subsystem.removeAudioListener(l);
}

TEST(RecorderSubsystem, the_last_listener_out_stops_the_capture_and_the_next_one_in_starts_afresh)
{
    Hub hub;
    const auto staying = listener();
    const auto leaving = listener();
    const auto stranger = listener();
    ASSERT_TRUE(hub.subsystem.addAudioListener(staying, RecordModeCapture));
    ASSERT_TRUE(hub.subsystem.addAudioListener(leaving, RecordModeCapture));

    // Removing a listener that never joined must change nothing: it gets no pause, and the capture
    // goes on for the others.
    hub.subsystem.removeAudioListener(stranger);
    // No block has been pushed yet, so the only event this adds for the leaving listener is the
    // pause, with no send before it.
    hub.subsystem.removeAudioListener(leaving);
    EXPECT_EQ((std::vector<std::string>{"format 2,16,44100", "volume 1.000000", "pause"}), leaving->events())
        << "paused on the way out";
    EXPECT_TRUE(stranger->events().empty());
    EXPECT_TRUE(hub.capturing());
    hub.recorder().push(loudBlock(1764, 1001));
    ASSERT_TRUE(staying->waitFor("send 7056 1001"));
    EXPECT_EQ((std::vector<std::string>{"format 2,16,44100", "volume 1.000000", "pause"}), leaving->events())
        << "only the listeners that stay get the blocks";

    hub.subsystem.removeAudioListener(staying);
    EXPECT_EQ(1, hub.recorder().stops());

    // The same listener object may join again after leaving. Its old events are still recorded, so
    // the new block carries 1002 to be recognisable.
    ASSERT_TRUE(hub.subsystem.addAudioListener(leaving, RecordModeCapture));
    EXPECT_EQ(2u, hub.made.size()) << "a new recorder";
    hub.recorder().push(loudBlock(1764, 1002));
    EXPECT_TRUE(leaving->waitFor("send 7056 1002")) << "and a new capture thread";
    hub.subsystem.removeAudioListener(leaving);
}

// What joining with a record mode gives on a fresh subsystem.
struct ModeCase
{
    // An int rather than RecordMode, so that a case can hold a value outside the known modes, such
    // as 7.
    int mode;
    std::set<int> accepted;
    bool joins;
    // In the order asked, including devices that were refused.
    std::vector<int> devicesAsked;
    const char* logLine;
};

class RecorderSubsystemModes : public testing::TestWithParam<ModeCase>
{
};

TEST_P(RecorderSubsystemModes, each_record_mode_asks_for_its_device)
{
    const ModeCase c = GetParam();
    TestSupport::LogCapture log;
    Hub hub;
    // Has to precede the join below, which is what makes the recorder.
    hub.accepted = c.accepted;
    const auto l = listener();
    EXPECT_EQ(c.joins, hub.subsystem.addAudioListener(l, static_cast<RecordMode>(c.mode)));
    // The recorder is made before the mode is judged, so even the invalid mode 7 leaves one here,
    // with no device asked.
    ASSERT_EQ(1u, hub.made.size());
    EXPECT_EQ(c.devicesAsked, hub.recorder().devicesAsked());
    EXPECT_TRUE(log.contains(c.logLine)) << log.text();
    if (c.joins)
        EXPECT_TRUE(hub.capturing());
    else
        EXPECT_EQ(0, hub.recorder().starts()) << "a recorder that serves no mode is let go unstarted";
    EXPECT_EQ(c.joins, !l->events().empty()) << "a listener that joins is told the format and volume";
    hub.subsystem.removeAudioListener(l);
}

// Mode 0 asks only for device 2: with {0} accepted it fails, without falling back to device 0.
// Mode 1 asks for 4 and, if refused, for 0: with {4} it stops at the first, with nothing accepted
// it asks for both and fails. Mode 7 fails although all three devices would be accepted.
INSTANTIATE_TEST_SUITE_P(
    RecorderSubsystem, RecorderSubsystemModes,
    testing::Values(
        ModeCase{0, {0}, false, {2},
                 "INFO  - RecorderSubsystem::createRecorderAndMixer - default record device not found"},
        ModeCase{0, {2}, true, {2}, ""},
        ModeCase{1, {4}, true, {4}, ""},
        ModeCase{1, {}, false, {4, 0}, "ERROR - RecorderSubsystem::createRecorderAndMixer - audio device not found"},
        ModeCase{7, {0, 2, 4}, false, {},
                 "ERROR - RecorderSubsystem::createRecorderAndMixer - invalid mode, audio disabled"}));

TEST(RecorderSubsystem, the_alsa_recorder_takes_no_device_for_record_mode_0)
{
    TestSupport::LogCapture log;
    // No OwnRecorders is installed here, so the subsystem gets the program's real recorder instead
    // of a scripted one.
    RecorderSubsystem subsystem;
    const auto l = listener();
    EXPECT_FALSE(subsystem.addAudioListener(l, RecordModeDefault));
    EXPECT_TRUE(log.contains("INFO  - RecorderSubsystem::createRecorderAndMixer - default record device not found"));
    EXPECT_TRUE(log.contains(
        "ERROR - RecorderSubsystem::addAudioListener: No valid recorder or recorder in wrong mode"));
    EXPECT_TRUE(l->events().empty());
}

TEST(RecorderSubsystem, a_listener_with_another_record_mode_is_refused_while_a_capture_runs)
{
    TestSupport::LogCapture log;
    Hub hub;
    // Device 2 is accepted too, so mode 0 would succeed on a fresh subsystem. The refusal below
    // therefore comes from the running capture's mode and not from a missing device.
    hub.accepted = {0, 2};
    const auto first = listener();
    const auto other = listener();
    ASSERT_TRUE(hub.subsystem.addAudioListener(first, RecordModeCapture));
    EXPECT_FALSE(hub.subsystem.addAudioListener(other, RecordModeDefault));
    EXPECT_TRUE(log.contains(
        "ERROR - RecorderSubsystem::addAudioListener: No valid recorder or recorder in wrong mode"));
    EXPECT_EQ(1u, hub.made.size());
    hub.recorder().push(loudBlock(1764, 1001));
    ASSERT_TRUE(first->waitFor("send 7056 1001"));
    EXPECT_TRUE(other->events().empty());
    hub.subsystem.removeAudioListener(first);
}

TEST(RecorderSubsystem, a_recorder_that_cannot_be_made_is_logged)
{
    TestSupport::LogCapture log;
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void.
    AudioTest::OwnRecorders failing([]() -> ZyrAudio::IRecorderPtr { throw std::runtime_error("no library"); });
    RecorderSubsystem subsystem;
    // The factory's exception must not escape; the caller sees only a refused join.
    EXPECT_FALSE(subsystem.addAudioListener(listener(), RecordModeCapture));
    EXPECT_TRUE(log.contains("ERROR - RecorderSubsystem::createRecorderAndMixer - createRecorder failed"));
}

TEST(RecorderSubsystem, a_capture_thread_that_cannot_start_is_logged_and_the_listener_stays)
{
    TestSupport::LogCapture log;
    Hub hub;
    const auto first = listener();
    {
        // Thread starts fail only within this block, so the later join can start its thread
        // normally.
        const AudioTest::ThreadsThatCannotStart noThreads;
        // The join still succeeds, which means the caller owes a removal even though nothing is
        // being captured.
        EXPECT_TRUE(hub.subsystem.addAudioListener(first, RecordModeCapture));
    }
    EXPECT_TRUE(log.contains(
        "ERROR - RecorderSubsystem::addAudioListener: Caught (...) while creating or starting recorder thread."));
    EXPECT_EQ((std::vector<std::string>{"format 2,16,44100", "volume 1.000000"}), first->events())
        << "the listener stays, to leave as usual";
    EXPECT_EQ(0, hub.recorder().starts()) << "nothing captures";
    // The removal throws, yet it takes effect: the checks below find a pause among this listener's
    // events and a second recorder made for the next one.
    EXPECT_THROW(hub.subsystem.removeAudioListener(first), IceUtil::ThreadNotStartedException)
        << "a thread that never started cannot be joined";

    // Left all the same: the next listener starts a capture afresh.
    const auto next = listener();
    ASSERT_TRUE(hub.subsystem.addAudioListener(next, RecordModeCapture));
    EXPECT_EQ(2u, hub.made.size());
    hub.recorder().push(loudBlock(1764, 1001));
    EXPECT_TRUE(next->waitFor("send 7056 1001"));
    // The pause came from the removal that threw, and the absence of a send shows the new capture
    // does not serve the old listener.
    EXPECT_EQ((std::vector<std::string>{"format 2,16,44100", "volume 1.000000", "pause"}), first->events());
    hub.subsystem.removeAudioListener(next);
}

} // namespace
