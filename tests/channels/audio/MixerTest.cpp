// The mixer's element search and master line over a table of elements, and the
// ALSA backend on a card that is not there.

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
    std::string name;
    long bottom = 0;
    long top = 0;
    long volume = 0;
    bool active = true;
    bool frontLeft = true;
};

// A card made of a table of elements; records every volume written.
struct FakeCard
{
    std::vector<Element> elements;
    int openResult = 0;
    int attachResult = 0;
    std::vector<std::string> writes; // "name=value"
};

class FakeControls final : public ZyrAudio::MixerControls
{
public:
    explicit FakeControls(FakeCard& card) : m_card(card) {}
    int open() override { return m_card.openResult; }
    int attach(const std::string& card) override { return card == "default" ? m_card.attachResult : -1; }
    int registerSimpleElements() override { return 0; }
    int load() override { return 0; }
    std::size_t count() override { return m_card.elements.size(); }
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
    bool setPlaybackVolume(std::size_t e, long value) override
    {
        m_card.elements.at(e).volume = value;
        m_card.writes.push_back(m_card.elements.at(e).name + "=" + std::to_string(value));
        return true;
    }

private:
    FakeCard& m_card;
};

std::unique_ptr<Mixer> mixerOn(FakeCard& card)
{
    return std::unique_ptr<Mixer>(new Mixer(std::unique_ptr<ZyrAudio::MixerControls>(new FakeControls(card))));
}

TEST(Mixer, leaves_the_card_as_it_is_and_maps_the_master_over_its_range)
{
    FakeCard card;
    card.elements = {{"Master", 0, 31, 20}, {"PCM", 0, 255, 100}};
    auto mixer = mixerOn(card);
    EXPECT_TRUE(card.writes.empty()) << "construction changes no volume";
    EXPECT_EQ(100, card.elements[1].volume);

    EXPECT_EQ(0, mixer->setVolume(MixerLineMaster, 0.5));
    EXPECT_EQ(std::vector<std::string>{"Master=15"}, card.writes);
    double volume = 0;
    EXPECT_EQ(0, mixer->getVolume(MixerLineMaster, &volume));
    EXPECT_DOUBLE_EQ(15.0 / 31.0, volume);
}

TEST(Mixer, an_offset_range_reads_and_writes_between_its_ends)
{
    FakeCard card;
    card.elements = {{"Master", 10, 110, 10}};
    auto mixer = mixerOn(card);
    double volume = -1;
    mixer->getVolume(MixerLineMaster, &volume);
    EXPECT_DOUBLE_EQ(0.0, volume) << "the bottom of the range is silence, not 10%";
    mixer->setVolume(MixerLineMaster, 0.25);
    mixer->setVolume(MixerLineMaster, 1.0);
    mixer->setVolume(MixerLineMaster, 0.0);
    EXPECT_EQ((std::vector<std::string>{"Master=35", "Master=110", "Master=10"}), card.writes);
}

struct SearchCase
{
    const char* name;
    std::vector<Element> elements;
    std::vector<std::string> writesAtHalf; // after setVolume(0, 0.5)
    double readBack;                       // getVolume afterwards
    bool secondSearch;                     // the DEBUG line of the second search
};

class MixerSearch : public testing::TestWithParam<SearchCase>
{
};

TEST_P(MixerSearch, finds_the_elements_and_writes_master_mono_and_headphone)
{
    const SearchCase& c = GetParam();
    TestSupport::LogCapture log;
    FakeCard card;
    card.elements = c.elements;
    auto mixer = mixerOn(card);
    EXPECT_EQ(0, mixer->setVolume(MixerLineMaster, 0.5));
    EXPECT_EQ(c.writesAtHalf, card.writes);
    double volume = -1;
    EXPECT_EQ(0, mixer->getVolume(MixerLineMaster, &volume));
    EXPECT_DOUBLE_EQ(c.readBack, volume);
    EXPECT_EQ(c.secondSearch, log.contains("DEBUG - LinuxMixer::Mixer() - No master mixer element found, looking for "
                                           "Tessaly Client specifics."));
}

INSTANTIATE_TEST_SUITE_P(
    Cards, MixerSearch,
    testing::Values(
        SearchCase{"names_match_regardless_of_case",
                   {{"MASTER", 0, 100, 0}, {"mono", 0, 10, 0}, {"HeadPhone", 0, 20, 0}},
                   {"MASTER=50", "mono=5", "HeadPhone=10"},
                   0.5,
                   false},
        SearchCase{"an_inactive_master_is_passed_over",
                   {{"Master", 0, 100, 30, false}, {"Front", 0, 64, 16}},
                   {"Front=32"},
                   0.5,
                   true},
        SearchCase{"thin_client_headphones_and_speaker",
                   {{"Fr. Hdphn.", 0, 31, 0}, {"Speaker", 0, 63, 0}, {"Bk. Hdphn.", 0, 15, 0}},
                   {"Fr. Hdphn.=15", "Speaker=31", "Bk. Hdphn.=7"},
                   15.0 / 31.0,
                   true},
        SearchCase{"without_master_the_mono_and_headphone_are_written",
                   {{"Mono", 0, 40, 0}, {"Headphone", 0, 10, 0}},
                   {"Mono=20", "Headphone=5"},
                   0.5,
                   true},
        SearchCase{"a_later_match_replaces_the_earlier",
                   {{"Master Mono", 0, 10, 0}, {"Mono", 0, 30, 0}, {"Master", 0, 2, 0}},
                   {"Master=1", "Mono=15"},
                   0.5,
                   false},
        SearchCase{"a_master_without_front_left_reads_half",
                   {{"Master", 0, 100, 80, true, false}},
                   {"Master=50"},
                   0.5,
                   false}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(Mixer, a_card_without_known_elements_reads_half_and_refuses_writes)
{
    TestSupport::LogCapture log;
    FakeCard card;
    card.elements = {{"Capture", 0, 10, 3}, {"Mic Boost", 0, 3, 1}};
    auto mixer = mixerOn(card);
    EXPECT_TRUE(mixer->hasNoControls());
    EXPECT_TRUE(log.contains("ERROR - LinuxMixer::Mixer() - No relevant mixer controls found!"));
    double volume = 0;
    EXPECT_EQ(0, mixer->getVolume(MixerLineMaster, &volume));
    EXPECT_DOUBLE_EQ(0.5, volume);
    EXPECT_EQ(1, mixer->setVolume(MixerLineMaster, 0.7));
    EXPECT_TRUE(card.writes.empty());
}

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

TEST(Mixer, other_lines_devices_and_mute_are_refused)
{
    FakeCard card;
    card.elements = {{"Master", 0, 31, 31}};
    auto mixer = mixerOn(card);
    double volume = 0.25;
    EXPECT_EQ(1, mixer->getVolume(static_cast<ZyrAudio::MixerLine>(3), &volume));
    EXPECT_EQ(0.25, volume);
    EXPECT_EQ(1, mixer->setVolume(static_cast<ZyrAudio::MixerLine>(1), 0.5));
    std::uint64_t muted = 7;
    EXPECT_EQ(1, mixer->getMute(MixerLineMaster, &muted));
    EXPECT_EQ(7u, muted);
    EXPECT_EQ(1, mixer->setMute(MixerLineMaster, 1));
    EXPECT_EQ(1, mixer->setInput(MixerLineMaster));
    EXPECT_EQ(0, mixer->setOutputDevice(ZyrAudio::AudioDeviceDefault));
    EXPECT_EQ(1, mixer->setOutputDevice(ZyrAudio::AudioDeviceMixerInput));
    EXPECT_EQ(0, mixer->setInputDevice(ZyrAudio::AudioDeviceMixerInput));
    EXPECT_EQ(1, mixer->setInputDevice(static_cast<ZyrAudio::AudioDevice>(5)));
    EXPECT_EQ(1, mixer->setVolume(MixerLineMaster, std::nan("")));
    EXPECT_TRUE(card.writes.empty());
}

TEST(Mixer, alsa_without_the_card_logs_and_reads_half)
{
    // A user configuration whose default control device is a card that is not there.
    TestSupport::TempHome home;
    const std::string rc = home.path() + "/.asoundrc";
    FILE* file = std::fopen(rc.c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs("ctl.!default { type hw card 77 }\n", file);
    std::fclose(file);

    TestSupport::LogCapture log;
    ZyrAudio::IMixerPtr mixer = ZyrAudio::createMixer();
    EXPECT_TRUE(log.contains("ERROR - ERROR - snd_mixer_attach failed."));
    double volume = 0;
    EXPECT_EQ(0, mixer->getVolume(MixerLineMaster, &volume));
    EXPECT_DOUBLE_EQ(0.5, volume);
    EXPECT_EQ(1, mixer->setVolume(MixerLineMaster, 0.3));
}

} // namespace
