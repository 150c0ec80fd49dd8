// The mixer's element search, what it switches on and sets when it is made, and
// its master line, over a table of elements; the ALSA backend on a card that is
// not there.

#include "AlsaMixerControls.h"
#include "LogCapture.h"
#include "Mixer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ZyrAudio::Mixer;
using ZyrAudio::MixerLineMaster;

// One simple-mixer element of the fake card.
struct Element
{
    // Matched against the mixer's known names, and also the label under which the card records a
    // write.
    std::string name;
    // The range and the current level are in the card's own steps. The defaults give a range of 0
    // to 0, which is enough for an element that a test wants switched but not levelled.
    long bottom = 0;
    long top = 0;
    long volume = 0;
    // An inactive element is still counted and keeps its index, so passing it over is left to the
    // mixer's search.
    bool active = true;
    // When false, the element has no front-left level to read back, though a volume written to it
    // still lands.
    bool frontLeft = true;
    // A result, not a setting: it starts false and switchPlaybackOn raises it, so a test can tell
    // an element that was left alone.
    bool playbackOn = false;
};

// A card made of a table of elements; records every volume written.
struct FakeCard
{
    std::vector<Element> elements;
    // Set this before calling mixerOn, because the mixer opens the card while it is being made.
    int openResult = 0;
    int attachResult = 0;
    std::vector<std::string> writes; // "name=value" for a volume, "name:on" for a switch
};

// Answers the mixer's questions from a FakeCard that the test still holds. The mixer owns this
// object, and this object merely refers to the card, so the test can look at the writes
// afterwards. The card has to outlive the mixer, which the tests ensure by declaring it first.
class FakeControls final : public ZyrAudio::MixerControls
{
public:
    explicit FakeControls(FakeCard& card) : m_card(card) {}
    int open() override { return m_card.openResult; }
    // A name other than "default" is refused, so a mixer that attached to another card would show
    // up as a failed attach.
    int attach(const std::string& card) override { return card == "default" ? m_card.attachResult : -1; }
    int registerSimpleElements() override { return 0; }
    int load() override { return 0; }
    std::size_t count() override { return m_card.elements.size(); }
    // at() throws for an index past the table, so a search that runs beyond count() fails the test
    // instead of reading stray memory.
    bool isActive(std::size_t e) override { return m_card.elements.at(e).active; }
    std::string name(std::size_t e) override { return m_card.elements.at(e).name; }
    bool playbackRange(std::size_t e, long& minimum, long& maximum) override
    {
        minimum = m_card.elements.at(e).bottom;
        maximum = m_card.elements.at(e).top;
        return true;
    }
    bool hasFrontLeftPlayback(std::size_t e) override { return m_card.elements.at(e).frontLeft; }
    bool frontLeftVolume(std::size_t e, long& value) override
    {
        value = m_card.elements.at(e).volume;
        return true;
    }
    // Reports success even when it drops the value, so a wrongly scaled volume shows as an entry
    // missing from writes and not as an error.
    bool setPlaybackVolume(std::size_t e, long value) override
    {
        // As ALSA's simple mixer: a value outside the element's range changes nothing.
        if (value < m_card.elements.at(e).bottom || value > m_card.elements.at(e).top)
            return true;
        m_card.elements.at(e).volume = value;
        m_card.writes.push_back(m_card.elements.at(e).name + "=" + std::to_string(value));
        return true;
    }
    // Switches go into the same list as volumes, so a test can check their order against one
    // another.
    bool switchPlaybackOn(std::size_t e) override
    {
        m_card.elements.at(e).playbackOn = true;
        m_card.writes.push_back(m_card.elements.at(e).name + ":on");
        return true;
    }

private:
    FakeCard& m_card;
};

// Making the Mixer already searches, switches and levels, so the card's elements and results must
// be filled in before this call.
std::unique_ptr<Mixer> mixerOn(FakeCard& card)
{
    return std::unique_ptr<Mixer>(new Mixer(std::unique_ptr<ZyrAudio::MixerControls>(new FakeControls(card))));
}

TEST(Mixer, switches_playback_on_sets_pcm_to_72_percent_and_maps_the_master_over_its_range)
{
    // Sound must be audible on a workstation the receiver runs on, whatever the
    // card's switches and levels were.
    FakeCard card;
    card.elements = {{"Master", 0, 31, 20}, {"PCM", 0, 255, 100}};
    auto mixer = mixerOn(card);
    EXPECT_EQ((std::vector<std::string>{"Master:on", "PCM:on", "PCM=183"}), card.writes);
    // Drops what construction wrote, so that the next expectation sees setVolume's work alone.
    card.writes.clear();

    EXPECT_EQ(0, mixer->setVolume(MixerLineMaster, 0.5));
    EXPECT_EQ(std::vector<std::string>{"Master=15"}, card.writes);
    double volume = 0;
    EXPECT_EQ(0, mixer->getVolume(MixerLineMaster, &volume));
    EXPECT_DOUBLE_EQ(15.0 / 31.0, volume);
}

// The 72 percent is taken of each element's own range: Line gets 0.72 x 31 = 22.32, cut to 22, and
// Wave gets 72 of 100. Master, Mono and Headphone are switched on here but keep the levels they
// had.
TEST(Mixer, switches_every_known_element_in_slot_order_then_the_jack_sense_and_levels_pcm_line_and_wave)
{
    FakeCard card;
    // The card lists its elements in an order unlike the expected one, so a mixer that switched
    // them in card order would fail.
    card.elements = {{"Headphone Jack Sense"}, {"Wave", 0, 100, 5}, {"Line", 0, 31, 0},
                     {"PCM", 0, 255, 0},       {"Headphone", 0, 63, 9}, {"Mono", 0, 15, 1},
                     {"Master", 0, 31, 2},     {"Capture", 0, 31, 3}};
    auto mixer = mixerOn(card);
    // The jack-sense element, though the first on the card, is kept and switched last.
    EXPECT_EQ((std::vector<std::string>{"Master:on", "Mono:on", "Headphone:on", "PCM:on", "Line:on", "Wave:on",
                                        "Headphone Jack Sense:on", "PCM=183", "Line=22", "Wave=72"}),
              card.writes);
    // Index 7 is "Capture", the last element of the table above.
    EXPECT_FALSE(card.elements[7].playbackOn) << "an element it does not know stays as it was";
    EXPECT_EQ(3, card.elements[7].volume);
}

// A volume v becomes bottom + v x (top - bottom), so 0.25 gives 10 + 0.25 x 100 = 35. The volume
// 100/99 would come to about 111, past the top, and the fake card drops such a value. The last
// "Master=110" therefore appears only if the mixer limits the volume before writing it.
TEST(Mixer, an_offset_range_reads_and_writes_between_its_ends)
{
    FakeCard card;
    card.elements = {{"Master", 10, 110, 10}};
    auto mixer = mixerOn(card);
    card.writes.clear();
    // Starts outside 0 to 1, so an output that was left unwritten cannot pass for silence.
    double volume = -1;
    mixer->getVolume(MixerLineMaster, &volume);
    EXPECT_DOUBLE_EQ(0.0, volume) << "the bottom of the range is silence, not 10%";
    mixer->setVolume(MixerLineMaster, 0.25);
    mixer->setVolume(MixerLineMaster, 1.0);
    mixer->setVolume(MixerLineMaster, 0.0);
    // The volume slider's last step is 100 of 99: still the top of the range.
    mixer->setVolume(MixerLineMaster, 100 / 99.0);
    EXPECT_EQ((std::vector<std::string>{"Master=35", "Master=110", "Master=10", "Master=110"}), card.writes);
}

// One card and what the mixer should make of it, first while it is being made and then after a
// single volume change.
struct SearchCase
{
    // Becomes the end of the test's name, so it must be unique and made of letters, digits and
    // underscores, as GoogleTest asks.
    const char* name;
    std::vector<Element> elements;
    std::vector<std::string> construction; // what making the mixer wrote
    std::vector<std::string> writesAtHalf; // after setVolume(0, 0.5)
    // Not simply 0.5, because the written level was cut to a whole step: 15 of 31 reads back as
    // 15/31.
    double readBack;                       // getVolume afterwards
    bool secondSearch;                     // the DEBUG line of the second search
};

class MixerSearch : public testing::TestWithParam<SearchCase>
{
};

// Checks the construction writes and clears them before setting the volume, so each expected list
// covers one phase. The read comes last because its result depends on the level just written.
TEST_P(MixerSearch, finds_the_elements_and_writes_master_mono_and_headphone)
{
    const SearchCase& c = GetParam();
    // Must exist before the mixer is made, since the search logs during construction.
    TestSupport::LogCapture log;
    FakeCard card;
    card.elements = c.elements;
    auto mixer = mixerOn(card);
    EXPECT_EQ(c.construction, card.writes);
    card.writes.clear();
    EXPECT_EQ(0, mixer->setVolume(MixerLineMaster, 0.5));
    EXPECT_EQ(c.writesAtHalf, card.writes);
    double volume = -1;
    EXPECT_EQ(0, mixer->getVolume(MixerLineMaster, &volume));
    EXPECT_DOUBLE_EQ(c.readBack, volume);
    // Compares with the flag instead of just expecting the line, so the cases that find a master
    // at once also prove that the second search did not run.
    EXPECT_EQ(c.secondSearch, log.contains("DEBUG - LinuxMixer::Mixer() - No master mixer element found, looking for "
                                           "Tessaly Client specifics."));
}

// Halves are cut to whole steps: 31 gives 15, 63 gives 31 and 15 gives 7. Where several elements
// are written, the expected read-back is that of the first one in the list, such as 15/31 for "Fr.
// Hdphn.". In the replacement case "Master Mono" loses its place to the later elements and is
// neither switched nor written. In the inactive case "Front" stands in for the master, and 32 of
// 64 reads as 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cards, MixerSearch,
    testing::Values(
        SearchCase{"names_match_regardless_of_case",
                   {{"MASTER", 0, 100, 0}, {"mono", 0, 10, 0}, {"HeadPhone", 0, 20, 0}},
                   {"MASTER:on", "mono:on", "HeadPhone:on"},
                   {"MASTER=50", "mono=5", "HeadPhone=10"},
                   0.5,
                   false},
        SearchCase{"an_inactive_master_is_passed_over",
                   {{"Master", 0, 100, 30, false}, {"Front", 0, 64, 16}},
                   {"Front:on"},
                   {"Front=32"},
                   0.5,
                   true},
        SearchCase{"thin_client_headphones_and_speaker",
                   {{"Fr. Hdphn.", 0, 31, 0}, {"Speaker", 0, 63, 0}, {"Bk. Hdphn.", 0, 15, 0}},
                   {}, // the thin client's speaker: nothing is switched on
                   {"Fr. Hdphn.=15", "Speaker=31", "Bk. Hdphn.=7"},
                   15.0 / 31.0,
                   true},
        SearchCase{"the_thin_client_speaker_stops_the_switches_not_the_pcm_level",
                   {{"PCM", 0, 100, 0}, {"Fr. Hdphn.", 0, 31, 0}, {"Speaker", 0, 63, 0}},
                   {"PCM=72"},
                   {"Fr. Hdphn.=15", "Speaker=31"},
                   15.0 / 31.0,
                   true},
        SearchCase{"without_master_the_mono_and_headphone_are_written",
                   {{"Mono", 0, 40, 0}, {"Headphone", 0, 10, 0}},
                   {"Mono:on", "Headphone:on"},
                   {"Mono=20", "Headphone=5"},
                   0.5,
                   true},
        SearchCase{"a_later_match_replaces_the_earlier",
                   {{"Master Mono", 0, 10, 0}, {"Mono", 0, 30, 0}, {"Master", 0, 2, 0}},
                   {"Master:on", "Mono:on"},
                   {"Master=1", "Mono=15"},
                   0.5,
                   false},
        SearchCase{"a_master_without_front_left_reads_half",
                   {{"Master", 0, 100, 80, true, false}},
                   {"Master:on"},
                   {"Master=50"},
                   0.5,
                   false}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// With nothing to control, reading still succeeds and answers the middle value, while writing
// returns 1. Callers therefore cannot tell from getVolume alone that there is no master.
TEST(Mixer, a_card_without_known_elements_reads_half_and_refuses_writes)
{
    TestSupport::LogCapture log;
    FakeCard card;
    card.elements = {{"Capture", 0, 10, 3}, {"Mic Boost", 0, 3, 1}};
    auto mixer = mixerOn(card);
    EXPECT_TRUE(log.contains("ERROR - LinuxMixer::Mixer() - No relevant mixer controls found!"));
    // Starts at 0, so the 0.5 below must have come from the mixer.
    double volume = 0;
    EXPECT_EQ(0, mixer->getVolume(MixerLineMaster, &volume));
    EXPECT_DOUBLE_EQ(0.5, volume);
    EXPECT_EQ(1, mixer->setVolume(MixerLineMaster, 0.7));
    // writes was not cleared after construction, so this also shows that making the mixer touched
    // neither element.
    EXPECT_TRUE(card.writes.empty());
}

// The card does hold a usable Master at level 3 of 31, so reading 0.5 and writing nothing can only
// mean that the failed open kept the mixer from taking it up.
TEST(Mixer, a_mixer_that_cannot_open_logs_it_and_has_no_elements)
{
    TestSupport::LogCapture log;
    FakeCard card;
    card.openResult = -12;
    card.elements = {{"Master", 0, 31, 3}};
    auto mixer = mixerOn(card);
    EXPECT_TRUE(log.contains("ERROR - ERROR - snd_mixer_open failed."));
    double volume = 0;
    mixer->getVolume(MixerLineMaster, &volume);
    EXPECT_DOUBLE_EQ(0.5, volume);
    mixer->setVolume(MixerLineMaster, 1.0);
    EXPECT_TRUE(card.writes.empty());
}

// A refusal returns 1 and leaves the caller's output as it was, which is why volume and muted
// start at values the mixer would have to overwrite to change.
TEST(Mixer, other_lines_devices_and_mute_are_refused)
{
    FakeCard card;
    card.elements = {{"Master", 0, 31, 31}};
    auto mixer = mixerOn(card);
    card.writes.clear();
    double volume = 0.25;
    EXPECT_EQ(1, mixer->getVolume(static_cast<ZyrAudio::MixerLine>(3), &volume));
    EXPECT_EQ(0.25, volume);
    EXPECT_EQ(1, mixer->setVolume(static_cast<ZyrAudio::MixerLine>(1), 0.5));
    std::uint64_t muted = 7;
    EXPECT_EQ(1, mixer->getMute(MixerLineMaster, &muted));
    EXPECT_EQ(7u, muted);
    EXPECT_EQ(1, mixer->setMute(MixerLineMaster, 1));
    EXPECT_EQ(1, mixer->setInput(MixerLineMaster));
    // The two directions differ: output takes the default device and refuses the mixer input,
    // while input takes the mixer input.
    EXPECT_EQ(0, mixer->setOutputDevice(ZyrAudio::AudioDeviceDefault));
    EXPECT_EQ(1, mixer->setOutputDevice(ZyrAudio::AudioDeviceMixerInput));
    EXPECT_EQ(0, mixer->setInputDevice(ZyrAudio::AudioDeviceMixerInput));
    EXPECT_EQ(1, mixer->setInputDevice(static_cast<ZyrAudio::AudioDevice>(5)));
    // NaN compares false with everything, so limits written with less-than and greater-than let it
    // through, and converting it to an integer is undefined. It has to be refused before the
    // scaling.
    EXPECT_EQ(1, mixer->setVolume(MixerLineMaster, std::nan("")));
    EXPECT_TRUE(card.writes.empty());
}

TEST(Mixer, alsa_without_the_card_logs_and_reads_half)
{
    // A user configuration whose default control device is a card that is not there.
    TestSupport::TempHome home;
    // alsa-lib reads .asoundrc from the home directory, so the file must be complete before the
    // mixer below opens anything.
    const std::string rc = home.path() + "/.asoundrc";
    FILE* file = std::fopen(rc.c_str(), "w");
    ASSERT_TRUE(file);
    // The exclamation mark makes ALSA replace its earlier definition of ctl.default instead of
    // merging into it.
    std::fputs("ctl.!default { type hw card 77 }\n", file);
    std::fclose(file);

    TestSupport::LogCapture log;
    // What the receiver's createMixer makes (this program has its own).
    ZyrAudio::IMixerPtr mixer = std::make_shared<ZyrAudio::Mixer>(
        std::unique_ptr<ZyrAudio::MixerControls>(new ZyrAudio::AlsaMixerControls));
    // The failure comes at the attach and not at the open: snd_mixer_open needs no card, and the
    // missing one is first looked for when attaching.
    EXPECT_TRUE(log.contains("ERROR - ERROR - snd_mixer_attach failed."));
    double volume = 0;
    EXPECT_EQ(0, mixer->getVolume(MixerLineMaster, &volume));
    EXPECT_DOUBLE_EQ(0.5, volume);
    // The mixer ends up as it does on a card without known elements: reads give 0.5 and writes are
    // refused.
    EXPECT_EQ(1, mixer->setVolume(MixerLineMaster, 0.3));
}

} // namespace
