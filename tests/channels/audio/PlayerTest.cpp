// The JACK player against dummy JACK servers of the test's own: client and
// ports, where it connects, what reaches the sound card, the states of a
// stream, the set-up retries, the failures that disable it, and a server that
// goes away.

#include "AudioTestSupport.h"
#include "JackTestServer.h"
#include "LogCapture.h"
#include "Player.h"
#include "Resampler.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using AudioTest::constantPcm;
using AudioTest::JackCapture;
using AudioTest::JackTestServer;
using AudioTest::newestPlayerClient;
using AudioTest::pcm;
using AudioTest::waitUntil;
using ZyrAudio::Player;

// The capture client registers its ports under these names, the ones the player looks for, and so
// takes the place of a sound card.
const std::vector<std::string> kSoundCardNames{"alsa_pcm:playback_1", "alsa_pcm:playback_2"};

bool hasPort(const std::string& name)
{
    const std::vector<std::string> ports = AudioTest::jackPorts();
    return std::find(ports.begin(), ports.end(), name) != ports.end();
}

// The threads of this process.
std::size_t threadCount()
{
    std::size_t n = 0;
    // Linux lists one directory entry per thread here. If the directory cannot be opened, the
    // count stays 0.
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                ++n;
        closedir(tasks);
    }
    return n;
}

// Takes the number from a name of the form LumoAudio_<pid>-<number>, so with pid 4242
// "LumoAudio_4242-3" gives 3. Another process's client, or an empty name, gives -1.
int clientNumber(const std::string& name)
{
    const std::string prefix = "LumoAudio_" + std::to_string(getpid()) + "-";
    if (name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    return std::stoi(name.substr(prefix.size()));
}

// Counts lines that contain the text, so a line holding it twice still counts once.
std::size_t count(const TestSupport::LogCapture& log, const std::string& needle)
{
    const std::vector<std::string> lines = log.lines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != l.npos; }));
}

// A running server with a capture client whose ports carry the sound card's names.
struct Card
{
    // Declared before the capture because the capture is a client of this server. Members are
    // destroyed in reverse order, so the client closes while the server still stands.
    JackTestServer server;
    JackCapture capture{"card", kSoundCardNames};

    bool isUp() const { return server.isUp() && capture.isOpen(); }

    // Plays what play queues on a new player, waits until the card has heard
    // it all and checks what it recorded meanwhile; again where xruns spoiled
    // a failed run.
    testing::AssertionResult played(
        const std::function<void(Player&)>& play,
        const std::function<testing::AssertionResult(const JackCapture::Take&)>& check) const
    {
        // The body may run more than once, so it makes its own mark and player, and a repeat
        // carries nothing over from the spoiled run. The callbacks must bear being repeated as
        // well.
        return AudioTest::untilACleanRun(capture, [&] {
            // Taken before the player exists, so the recording covers the prefill as well as the
            // sound.
            const JackCapture::Mark mark = capture.mark();
            Player player;
            play(player);
            if (!capture.waitForPlayed(mark))
                return testing::AssertionFailure() << "the card heard no end of the sound";
            // The check runs while the player is still alive, so the end of the sound is not
            // caused by its client closing.
            return check(capture.since(mark));
        });
    }

    // The same, with the server held while queue runs on a player opened at
    // 48 kHz with channels: no cycle drains the rings meanwhile, so what they
    // hold is exactly what queue put there.
    testing::AssertionResult heldThenPlayed(
        int channels, const std::function<void(Player&)>& queue,
        const std::function<testing::AssertionResult(const JackCapture::Take&)>& check)
    {
        // As in played, a repeat starts with a new player. The stream is opened here but not
        // started, so the queue callback has to call startStream itself.
        return AudioTest::untilACleanRun(capture, [&] {
            Player player;
            player.openStream(static_cast<std::int16_t>(channels), 16, 48000);
            // The connection must stand before the server is held; without it the card would miss
            // the start of the sound.
            testing::AssertionResult connected =
                capture.waitForConnections(capture.portName(0), {newestPlayerClient() + ":Left"});
            if (!connected)
                return connected;
            const JackCapture::Mark mark = capture.mark();
            server.pause();
            // A cycle already under way when the server is paused could still drain samples, so
            // queueing waits until it is over.
            capture.waitForCycleInFlight();
            queue(player);
            // From here the cycles drain the rings, which by now hold everything the callback
            // queued.
            server.resume();
            if (!capture.waitForPlayed(mark))
                return testing::AssertionFailure() << "the card heard no end of the sound";
            return check(capture.since(mark));
        });
    }
};

// What a channel played, as runs of equal samples from the first sound on.
std::vector<std::pair<float, std::size_t>> runsFromFirstSound(const std::vector<float>& samples)
{
    // Leading silence is skipped, silence between sounds is kept as a run of its own, and trailing
    // silence is dropped. For 0, 0, 0.5, 0.5, 0, 0.25, 0 the result is 0.5 twice, 0 once and 0.25
    // once. Samples are compared exactly, so a tiny difference starts a new run.
    std::vector<std::pair<float, std::size_t>> runs;
    auto at = std::find_if(samples.begin(), samples.end(), [](float s) { return s != 0.0f; });
    for (; at != samples.end(); ++at) {
        if (runs.empty() || runs.back().first != *at)
            runs.emplace_back(*at, 0);
        ++runs.back().second;
    }
    // The list is empty if nothing but silence was recorded, and then there is no last run to look
    // at.
    if (!runs.empty() && runs.back().first == 0.0f)
        runs.pop_back(); // the silence after the last sound
    return runs;
}

// Looks at the left side alone, which is enough for a mono stream that plays the same on both.
testing::AssertionResult heardLeft(const JackCapture::Take& take, const std::vector<float>& sent)
{
    return AudioTest::heardAsSent(take.left, sent, take.xruns);
}

// Opens and starts a mono stream at the server's rate.
void startMono(Player& player)
{
    player.openStream(1, 16, 48000);
    player.startStream();
}

TEST(Player, names_its_clients_by_process_and_number_and_makes_two_ports)
{
    JackTestServer server;
    ASSERT_TRUE(server.isUp());
    TestSupport::LogCapture log;
    Player first;
    // Has to be read before the second player is made, because afterwards the newest client is the
    // second one's.
    const std::string firstClient = newestPlayerClient();
    Player second;
    const std::string secondClient = newestPlayerClient();
    const int n = clientNumber(firstClient);
    EXPECT_GE(n, 1) << firstClient;
    // Checks the step and not fixed numbers, since players made earlier in the same process have
    // already used some.
    EXPECT_EQ(n + 1, clientNumber(secondClient));
    for (const std::string& client : {firstClient, secondClient}) {
        EXPECT_TRUE(hasPort(client + ":Left")) << client;
        EXPECT_TRUE(hasPort(client + ":Right")) << client;
    }
    EXPECT_TRUE(log.lines().empty()) << "set up without a word: " << log.text();
    EXPECT_TRUE(first.setDevice(ZyrAudio::AudioDeviceDefault));
    EXPECT_FALSE(first.setDevice(ZyrAudio::AudioDeviceMixerInput));
}

TEST(Player, without_a_server_stays_disabled_and_quiet)
{
    // Must come before the player is made, because the player looks for the server in its
    // constructor.
    JackTestServer::selectNoServer();
    TestSupport::LogCapture log(4);
    Player player;
    // Compares the complete log, so an additional line fails the test too. The lambda cuts off
    // what stands before "ERROR" in each line; a line without that word makes substr throw, which
    // fails the test as well.
    EXPECT_EQ((std::vector<std::string>{"ERROR - LinuxPlayer::clientInit - Failed to create client, jack server not running?",
                                        "ERROR - LinuxPlayer::errorHandler(INIT_FAILURE) - Disabling Audio!"}),
              [&] {
                  std::vector<std::string> tails;
                  for (const std::string& line : log.lines())
                      tails.push_back(line.substr(line.find("ERROR")));
                  return tails;
              }());
    const std::size_t lines = log.lines().size();
    player.openStream(2, 16, 22050);
    player.startStream();
    player.appendToStream(constantPcm(10, 2, 5));
    // An empty packet would be logged by a playing stream, so the silence here shows that
    // startStream had no effect.
    player.appendToStream({});
    EXPECT_EQ(lines, log.lines().size()) << "disabled, it ignores everything without a word";
}

// Left rises and right falls in steps of 50, reaching 30000 at the end, within 16 bits. A lost,
// doubled or swapped sample therefore shows in the comparison. The last 100 frames come after the
// volume is halved, so 3000 is expected as 1500 on both sides.
TEST(Player, plays_through_the_ports_named_as_the_sound_card_after_the_prefill)
{
    Card card;
    ASSERT_TRUE(card.isUp());
    std::vector<int> samples;
    std::vector<float> expectedLeft, expectedRight;
    for (int i = 1; i <= 600; ++i) {
        samples.insert(samples.end(), {i * 50, -i * 50});
        expectedLeft.push_back(static_cast<float>(i * 50) / 32768.0f);
        expectedRight.push_back(static_cast<float>(-i * 50) / 32768.0f);
    }
    expectedLeft.insert(expectedLeft.end(), 100, 1500.0f / 32768.0f);
    expectedRight.insert(expectedRight.end(), 100, 1500.0f / 32768.0f);
    EXPECT_TRUE(AudioTest::untilACleanRun(card.capture, [&] {
        Player player;
        player.openStream(2, 16, 48000);
        const std::string client = newestPlayerClient();
        // Both connections must stand before the mark and the start, or the first samples could
        // pass one side by.
        EXPECT_TRUE(card.capture.waitForConnections(card.capture.portName(0), {client + ":Left"}));
        EXPECT_TRUE(card.capture.waitForConnections(card.capture.portName(1), {client + ":Right"}));
        const JackCapture::Mark mark = card.capture.mark();
        player.startStream();
        player.appendToStream(pcm(samples));
        // Applies to packets appended from now on. The ramp before it is expected at full level,
        // even though part of it may still be queued.
        player.setStreamVolume(0.5);
        player.appendToStream(constantPcm(100, 2, 3000));
        if (!card.capture.waitForPlayed(mark))
            return testing::AssertionFailure() << "the card heard no end of the sound";
        const JackCapture::Take take = card.capture.since(mark);
        // The first sound may not come sooner than 1536 samples after the mark, the length of the
        // prefill. Anything recorded before the start only adds to that distance.
        const auto sound = std::find_if(take.left.begin(), take.left.end(), [](float s) { return s != 0.0f; });
        if (sound - take.left.begin() < 1536)
            return testing::AssertionFailure() << "the prefill did not play first";
        return AudioTest::heardAsSent(take, expectedLeft, expectedRight);
    }));
}

// A sound server's auto-connect may connect a new client's ports the moment it
// is activated, before the player connects them itself: a connection that is
// there already is the one the player wanted, and it plays.
TEST(Player, ports_connected_at_activation_by_a_patchbay_count_as_connected)
{
    Card card;
    ASSERT_TRUE(card.isUp());
    // Loaded before a player exists, so that it can connect the new client's ports as they appear.
    // It goes by the prefix of the client's name, which the players made below share.
    const AudioTest::JackPatchbay patchbay("LumoAudio_", card.capture.portName(0), card.capture.portName(1));
    ASSERT_TRUE(patchbay.isLoaded());
    TestSupport::LogCapture log;
    EXPECT_TRUE(card.played(
        [](Player& player) {
            player.openStream(2, 16, 48000);
            player.startStream();
            player.appendToStream(constantPcm(300, 2, 1000));
        },
        [](const JackCapture::Take& take) {
            const std::vector<float> sent(300, 1000.0f / 32768.0f);
            return AudioTest::heardAsSent(take, sent, sent);
        }));
    // Trying to connect ports that are already connected must not be logged as a failure.
    EXPECT_FALSE(log.contains("Failed to connect")) << log.text();
}

// A server without ports of the sound card's names: the dummy driver's own
// playback ports under their names alone, and no playback ports at all.
class PlayerWithoutSoundCard : public ::testing::TestWithParam<int>
{
};

// Making the player succeeds without a sound card, since the client and its ports need just the
// server. The missing ports come to light in openStream, which then closes the client.
TEST_P(PlayerWithoutSoundCard, is_disabled_at_open)
{
    JackTestServer::Options options;
    options.playbackPorts = GetParam();
    JackTestServer server(options);
    ASSERT_TRUE(server.isUp());
    TestSupport::LogCapture log;
    Player player;
    // Kept from before the open, because once the client is closed its name can no longer be asked
    // for.
    const std::string name = newestPlayerClient();
    ASSERT_TRUE(hasPort(name + ":Left"));
    player.openStream(2, 16, 44100);
    // The left side comes first, and its failure alone is enough to disable the player.
    EXPECT_TRUE(log.contains("ERROR - LinuxPlayer::openStream - Failed to connect L to alsa_pcm:playback_1"));
    EXPECT_TRUE(log.contains("INFO  - LinuxPlayer::errorHandler - Unhandled Exception, disabling audio!"));
    EXPECT_FALSE(hasPort(name + ":Left")) << "the client is closed";
}

// The parameter is the number of playback ports given to the dummy driver, and it also names the
// test, as in 2_playback_ports.
INSTANTIATE_TEST_SUITE_P(Player, PlayerWithoutSoundCard, ::testing::Values(2, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "_playback_ports";
                         });

TEST(Player, a_port_the_server_refuses_is_retried_three_times_then_audio_is_disabled)
{
    JackTestServer::Options options;
    options.portMax = 6; // room for "Left" beside the dummy driver's four ports, none for "Right"
    JackTestServer server(options);
    ASSERT_TRUE(server.isUp());
    // Must be watching before the player is made: the refused clients come and go inside the
    // constructor, and afterwards there is nothing left to count.
    const AudioTest::JackClientWatch watch;
    ASSERT_TRUE(watch.isOpen());
    TestSupport::LogCapture log;
    Player player;
    // Four set-ups fail, yet each of the three messages appears once, so the retries do not repeat
    // them.
    EXPECT_EQ(1u, count(log, "WARN  - LinuxPlayer::clientInit - Failed to register our ports with jack!"));
    EXPECT_EQ(1u, count(log, "INFO  - LinuxPlayer::errorHandler(INIT_FAILURE) - trying again..."));
    EXPECT_EQ(1u, count(log, "INFO  - LinuxPlayer::errorHandler(INIT_FAILURE) - Disabling audio!"));
    const std::string prefix = "LumoAudio_" + std::to_string(getpid()) + "-";
    // The first attempt and three retries make four clients. The check waits because the watch may
    // hear of a registration a little later than it happens.
    EXPECT_TRUE(waitUntil([&] { return watch.registered(prefix).size() == 4; }))
        << watch.registered(prefix).size() << " set-ups; four, each a client of its own";
    EXPECT_EQ("", newestPlayerClient()) << "every client closed";
    player.openStream(2, 16, 44100);
    // The three lines are those counted above, so openStream on the disabled player has added
    // none.
    EXPECT_EQ(3u, log.lines().size()) << "disabled for good, it ignores everything: " << log.text();
}

TEST(Player, a_channel_count_other_than_one_or_two_disables_it_for_good)
{
    JackTestServer server;
    ASSERT_TRUE(server.isUp());
    // These lie on either side of the accepted counts 1 and 2. Each gets its own log and player,
    // as the first refusal has already used up its player.
    for (std::int16_t channels : {0, 3}) {
        TestSupport::LogCapture log;
        Player player;
        player.openStream(channels, 16, 22050);
        EXPECT_TRUE(log.contains("ERROR - LinuxPlayer::openStream - Incorrect format, channels != 1or2"));
        EXPECT_EQ("", newestPlayerClient()) << "the client is closed";
        // Taken after the refusal, so that only what the following calls log would change it.
        const std::size_t lines = log.lines().size();
        player.openStream(2, 16, 22050);
        player.startStream();
        player.appendToStream({});
        EXPECT_EQ(lines, log.lines().size()) << channels << ": nothing more, not even the empty packet's line";
    }
}

// Unlike a wrong channel count, a wrong rate leaves the player usable: the same player opens
// normally afterwards, and a refused format change does not stop a stream that is playing.
TEST(Player, refuses_sample_rates_outside_8_to_192_kHz_and_carries_on)
{
    Card card;
    ASSERT_TRUE(card.isUp());
    TestSupport::LogCapture log;
    Player player;
    const std::string client = newestPlayerClient();
    // 7999 and 192001 lie one step outside the limits, and the others are zero, negative and far
    // too large.
    for (std::int32_t rate : {0, -22050, 7999, 192001, 2000000000})
        player.openStream(2, 16, rate);
    EXPECT_EQ(5u, count(log, "LinuxPlayer::openStream - Incorrect format, sample rate"));
    EXPECT_TRUE(card.capture.connectionsOf(card.capture.portName(0)).empty()) << "not opened";
    // The lowest accepted rate, given to the player that has just refused five others.
    player.openStream(2, 16, 8000);
    EXPECT_TRUE(card.capture.waitForConnections(card.capture.portName(0), {client + ":Left"})) << "opened";
    player.startStream();
    // Refused while playing. The empty packet sent next is logged, which shows that the stream is
    // still playing.
    player.setStreamFormat(2, 16, 0);
    EXPECT_TRUE(log.contains("LinuxPlayer::setStreamFormat - Incorrect format, sample rate 0"));
    player.appendToStream({});
    EXPECT_EQ(1u, count(log, "WARN  - LinuxPlayer::appendToStream - Incomming buffer size is zero?")) << "playing";
    // Without its first letter the word matches both "Disabling" and "disabling", as the messages
    // use either.
    EXPECT_EQ(0u, count(log, "isabling")) << log.text();
}

TEST(Player, a_stream_moves_between_open_and_playing_and_close_changes_nothing)
{
    Card card;
    ASSERT_TRUE(card.isUp());
    // An empty packet is logged only while playing: it tells the state.
    const std::string empty = "WARN  - LinuxPlayer::appendToStream - Incomming buffer size is zero?";
    TestSupport::LogCapture log;
    Player player;
    const std::string client = newestPlayerClient();
    player.startStream();
    player.pauseStream();
    player.appendToStream({});
    EXPECT_TRUE(card.capture.connectionsOf(card.capture.portName(0)).empty()) << "nothing happens before open";
    // Opening twice in a row is allowed, and the stream is then open but not playing.
    player.openStream(2, 16, 22050);
    player.openStream(1, 16, 11025);
    EXPECT_TRUE(card.capture.waitForConnections(card.capture.portName(0), {client + ":Left"}));
    player.appendToStream({});
    EXPECT_EQ(0u, count(log, empty)) << "open, not playing";
    player.startStream();
    // The empty packet that follows is still logged, so a caller who wants the stream to stop must
    // pause it; closing is not enough.
    player.closeStream();
    player.appendToStream({});
    EXPECT_EQ(1u, count(log, empty)) << "playing, and closing changes nothing";
    // Opening anew during play leaves the stream paused, and it takes another startStream before
    // packets are accepted again.
    player.openStream(2, 16, 22050);
    player.appendToStream({});
    EXPECT_EQ(1u, count(log, empty)) << "a second open pauses";
    player.startStream();
    player.pauseStream();
    player.appendToStream({});
    EXPECT_EQ(1u, count(log, empty)) << "paused";
    player.startStream();
    player.appendToStream({});
    EXPECT_EQ(2u, count(log, empty)) << "playing again";
    EXPECT_EQ(0u, count(log, "isabling")) << log.text();
}

// The width is not looked at when the stream is opened or started, nor for an empty packet, but
// first when there are samples to convert. Mono skips that check and reads its packets as 16-bit
// whatever width was given.
TEST(Player, a_stereo_stream_of_other_widths_is_disabled_at_its_first_packet_and_mono_plays_as_16_bit)
{
    Card card;
    ASSERT_TRUE(card.isUp());
    {
        TestSupport::LogCapture log;
        Player stereo;
        stereo.openStream(2, 8, 22050);
        stereo.startStream();
        // Gets the warning for an empty packet, which shows that the stream counts as playing, and
        // does not yet trip over the width.
        stereo.appendToStream({});
        EXPECT_TRUE(log.contains("Incomming buffer size is zero?")) << "accepted at open and start";
        EXPECT_EQ(0u, count(log, "isabling"));
        stereo.appendToStream(constantPcm(10, 2, 100));
        EXPECT_TRUE(log.contains("ERROR - LinuxPlayer::appendToStream - Unsupported bit rate."));
        EXPECT_TRUE(log.contains("INFO  - LinuxPlayer::errorHandler - Unhandled Exception, disabling audio!"));
        EXPECT_EQ("", newestPlayerClient()) << "the client is closed";
    }
    // The stream is opened as 8-bit but sent 16-bit samples. 4096 of 32768 is 0.125, so hearing
    // 200 samples of that value means that each pair of bytes was taken as one sample.
    EXPECT_TRUE(card.played(
        [](Player& mono) {
            mono.openStream(1, 8, 48000);
            mono.startStream();
            mono.appendToStream(constantPcm(200, 1, 4096));
        },
        [](const JackCapture::Take& take) {
            return AudioTest::heardAsSent(take.right, std::vector<float>(200, 0.125f), take.xruns);
        }));
}

// The 2000 samples and the prefill of 1536 fit the rings together, so none is lost to an overrun.
// Hearing exactly 2000, with none of the 500 sent later, shows that a pause neither cuts off the
// queue nor lets more in.
TEST(Player, paused_it_plays_what_is_queued_and_takes_no_more)
{
    Card card;
    ASSERT_TRUE(card.isUp());
    EXPECT_TRUE(card.played(
        [](Player& player) {
            startMono(player);
            player.appendToStream(constantPcm(2000, 1, 1000));
            player.pauseStream();
            player.appendToStream(constantPcm(500, 1, 2000));
        },
        [](const JackCapture::Take& take) { return heardLeft(take, std::vector<float>(2000, 1000.0f / 32768.0f)); }));
}

// A format change while playing keeps at least six blocks of 512 samples
// queued: with b whole blocks queued, (6 - b) x 512 samples of silence follow.
TEST(Player, a_format_change_while_playing_tops_the_queue_up_to_six_blocks_with_silence)
{
    Card card;
    ASSERT_TRUE(card.isUp());
    const float first = 1000.0f / 32768.0f;
    const float second = 2000.0f / 32768.0f;
    const struct
    {
        // With the prefill, 100 samples make 1636, three whole blocks, so three are added. 1500
        // make 3036, five blocks, so one is added. 1600 make 3136, six blocks, so nothing is
        // added.
        std::size_t sound, silence; // the prefill of 1536 is queued before the sound
    } cases[] = {{100, 3 * 512}, {1500, 512}, {1600, 0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(card.heldThenPlayed(
            1,
            [&](Player& player) {
                player.startStream();
                player.appendToStream(constantPcm(c.sound, 1, 1000));
                // The format is the same as before, yet the silence is still added: the call
                // itself brings the padding, not a difference in the format.
                player.setStreamFormat(1, 16, 48000);
                player.appendToStream(constantPcm(200, 1, 2000));
            },
            [&](const JackCapture::Take& take) {
                std::vector<std::pair<float, std::size_t>> expected{{first, c.sound}};
                // Without silence the two sounds touch, and a run of length 0 would not match what
                // runsFromFirstSound returns.
                if (c.silence)
                    expected.emplace_back(0.0f, c.silence);
                expected.emplace_back(second, 200);
                if (runsFromFirstSound(take.left) == expected)
                    return testing::AssertionSuccess();
                testing::AssertionResult result = testing::AssertionFailure() << "heard runs";
                // Scaled back to 16-bit values, so that the message shows the numbers the test
                // sent, such as 1000x100.
                for (const auto& run : runsFromFirstSound(take.left))
                    result << " " << run.first * 32768.0f << "x" << run.second;
                return result;
            }))
            << c.sound << " samples queued after the prefill";
    }
}

// Rings too full for a packet take the part that fits; the rest is lost and
// logged at DEBUG once per channel.
TEST(Player, an_overrun_queues_what_fits_and_logs_the_rest_once_per_channel)
{
    Card card;
    ASSERT_TRUE(card.isUp());
    // After the prefill of 1536 the rings of 7938 take 6402 of the 7000 frames.
    const std::string overrun = "DEBUG - LinuxPlayer::appendToStream - overrun of: 28000 Dropped: 2392";
    // The sizes in the log are bytes of float samples for one channel: 7000 x 4 = 28000 wanted,
    // and (7000 - 6402) x 4 = 2392 lost. They are the same for mono and stereo, and only the
    // number of lines differs.
    for (int channels : {1, 2}) {
        // A new log for each channel count, so the first round's lines are not counted in the
        // second.
        TestSupport::LogCapture log;
        EXPECT_TRUE(card.heldThenPlayed(
            channels,
            [&](Player& player) {
                player.startStream();
                player.appendToStream(constantPcm(7000, channels, 1000));
            },
            [](const JackCapture::Take& take) {
                return AudioTest::heardAsSent(take, std::vector<float>(6402, 1000.0f / 32768.0f),
                                              std::vector<float>(6402, 1000.0f / 32768.0f));
            }));
        // One line for mono and two for stereo, where both rings run over. The server is held
        // while the packet is queued, so the figures are exact.
        EXPECT_EQ(static_cast<std::size_t>(channels), count(log, overrun)) << log.text();
    }
}

// The limit is on the packet after resampling, and it is refused before it is
// resampled: at 8 kHz into the server's 48 kHz, 1366 frames become 8196.
TEST(Player, a_packet_longer_than_8196_frames_after_resampling_is_dropped_with_a_warning)
{
    Card card;
    ASSERT_TRUE(card.isUp());
    const std::string tooLong =
        "WARN  - LinuxPlayer::appendToStream - Incoming number of samples is larger than our working buffer.";
    TestSupport::LogCapture log;
    // Each packet has its own value, so the recording tells which ones got through. The 2000s are
    // accepted but thrown away when the stream starts again, and since the server is held, none of
    // them can have been played before that.
    EXPECT_TRUE(card.heldThenPlayed(
        1,
        [&](Player& player) {
            player.startStream();
            player.appendToStream(constantPcm(8197, 1, 1000));
            player.appendToStream(constantPcm(8196, 1, 2000)); // taken as far as it fits
            player.openStream(1, 16, 8000);                     // paused
            player.startStream();                               // the rings emptied
            // 1367 x 6 = 8202 is over the limit, although the packet itself is far shorter than
            // 8196 frames.
            player.appendToStream(constantPcm(1367, 1, 1000));
            player.appendToStream(constantPcm(1366, 1, 3000));
        },
        [](const JackCapture::Take& take) {
            const auto heard = [&](int value) {
                return std::count(take.left.begin(), take.left.end(), static_cast<float>(value) / 32768.0f);
            };
            // Just a lower bound for the 3000s. After the prefill the rings have room for 6402 of
            // the 8196, and the comparison is exact, so a sample that resampling changed even
            // slightly would not be counted.
            if (heard(1000) == 0 && heard(2000) == 0 && heard(3000) > 6000)
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "heard " << heard(1000) << " of the refused packets' samples, "
                                               << heard(2000) << " of the emptied one's and " << heard(3000)
                                               << " of the last one's";
        }));
    // One warning for the 8197 frames at 48 kHz and one for the 1367 at 8 kHz. The two packets at
    // the limit bring none.
    EXPECT_EQ(2u, count(log, tooLong)) << log.text();
}

// The first packet was converted before the rate changed and keeps its 100 samples. The second is
// halved to 50, so the card should hear 150 samples in all.
TEST(Player, a_new_server_rate_applies_from_the_next_packet)
{
    Card card;
    ASSERT_TRUE(card.isUp());
    std::vector<float> expected(100, 1000.0f / 32768.0f);
    // The expected samples come from the same Resampler, set up for the same conversion, so the
    // test need not know how it treats the ends of a packet.
    ZyrAudio::Resampler halving;
    halving.setInputFormat(1, ZyrAudio::Type16Bit, 48000);
    halving.setOutputFormat(1, ZyrAudio::Type16Bit, 24000);
    halving.startStream();
    std::vector<std::uint8_t> halved;
    halving.resample(constantPcm(100, 1, 2000), halved);
    // 100 samples become 50, at two bytes each. The loop below reads in pairs and relies on an
    // even size.
    ASSERT_EQ(100u, halved.size());
    // Puts the low byte first and casts to 16 bits, which restores the sign, before scaling as the
    // player does.
    for (std::size_t i = 0; i < halved.size(); i += 2)
        expected.push_back(static_cast<float>(static_cast<std::int16_t>(halved[i] | (halved[i + 1] << 8))) / 32768.0f);
    EXPECT_TRUE(card.played(
        [](Player& player) {
            startMono(player);
            player.appendToStream(constantPcm(100, 1, 1000));
            // Called directly, while the server keeps running at 48 kHz, so the card records the
            // 50 halved samples one for one.
            player.jackRateChange(24000);
            player.appendToStream(constantPcm(100, 1, 2000));
        },
        [&](const JackCapture::Take& take) { return heardLeft(take, expected); }));
}

TEST(Player, a_server_that_shuts_down_disables_it_and_the_rest_goes_on)
{
    Card card;
    ASSERT_TRUE(card.isUp());
    TestSupport::LogCapture log;
    Player player;
    player.openStream(2, 16, 44100);
    // The shutdown is meant to hit a stream that is connected and playing, so the test first waits
    // for the connection.
    ASSERT_TRUE(card.capture.waitForConnections(card.capture.portName(0), {newestPlayerClient() + ":Left"}));
    player.startStream();
    player.appendToStream(constantPcm(441, 2, 1000));
    card.server.shutDown();
    // The news of the shutdown comes from JACK in its own time, so the log is polled. The message
    // awaited is the later of the two, which means the snapshot taken next holds both.
    ASSERT_TRUE(waitUntil([&] { return log.contains("INFO  - LinuxPlayer::jackFailure - Disabling audio!"); }));
    const std::vector<std::string> lines = log.lines();
    const auto error = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("ERROR - LinuxPlayer::jackFailure - JACKD has shutdown unexpectedly!") != l.npos;
    });
    const auto info = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("INFO  - LinuxPlayer::jackFailure - Disabling audio!") != l.npos;
    });
    // If the error line were missing, its search would end past the last line and this comparison
    // would fail, so it checks presence as well as order.
    EXPECT_LT(error - lines.begin(), info - lines.begin());
    // Counted once the player is disabled; the calls that follow must leave the number unchanged.
    const std::size_t before = log.lines().size();
    player.appendToStream(constantPcm(441, 2, 1000));
    player.openStream(2, 16, 44100);
    player.startStream();
    EXPECT_EQ(before, log.lines().size()) << "a disabled player ignores everything, silently";
}

// libjack keeps a client's thread and memory until the client is closed, also
// once its server has gone: the player closes it all the same when it goes.
TEST(Player, the_client_of_a_server_that_went_away_is_closed_with_the_player)
{
    JackTestServer server;
    ASSERT_TRUE(server.isUp());
    // Counted with the server up but before the player, so the threads that its client starts are
    // not included.
    const std::size_t before = threadCount();
    {
        TestSupport::LogCapture log;
        Player player;
        // Makes sure that there was a client to close; without one the thread count would prove
        // nothing.
        ASSERT_NE("", newestPlayerClient());
        server.shutDown();
        // The player has to learn of the loss first, so that its destructor runs on a player that
        // is already disabled.
        ASSERT_TRUE(waitUntil([&] { return log.contains("INFO  - LinuxPlayer::jackFailure - Disabling audio!"); }));
    }
    // Threads may take a moment to disappear from the list, hence the waiting. Fewer than before
    // is accepted too, because other threads may have ended along with the server.
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= before; }))
        << threadCount() << " threads, " << before << " before the player";
}

} // namespace
