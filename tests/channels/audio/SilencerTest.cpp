// The silence detector: which blocks are withheld, the fades around a withheld
// stretch, the hysteresis of its thresholds and their fall towards the noise.

#include "AudioTestSupport.h"
#include "LogCapture.h"
#include "PcmSamples.h"
#include "ScriptedRecorder.h"
#include "Silencer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AudioTest::constantPcm;
using AudioTest::loudBlock;
using AudioTest::pcm;
using ZyrAudio::Silencer;

std::vector<int> samplesOf(const std::vector<std::uint8_t>& block)
{
    std::vector<int> samples;
    for (std::size_t i = 0; i + 1 < block.size(); i += 2)
        samples.push_back(ZyrAudio::loadSample(block.data(), i / 2));
    return samples;
}

// A stereo block whose samples span exactly span on both sides: frames
// alternate between 0 and span.
std::vector<std::uint8_t> stereoSpan(int span, std::size_t frames = 256)
{
    std::vector<int> samples;
    for (std::size_t i = 0; i < frames; ++i) {
        samples.push_back(i % 2 == 0 ? 0 : span);
        samples.push_back(i % 2 == 0 ? span : 0);
    }
    return pcm(samples);
}

bool judge(Silencer& silencer, std::vector<std::uint8_t> block)
{
    return silencer.containsSilence(2, 16, 44100, block);
}

// How many quiet blocks (span 0) the detector still sends before it withholds
// one: 4 right after sound, none once the fourth quiet block has passed. Tells
// how far into a quiet stretch the detector is; the blocks fed move it on.
int sentBeforeWithheld(Silencer& silencer)
{
    int sent = 0;
    while (sent < 20 && !judge(silencer, stereoSpan(0)))
        ++sent;
    return sent;
}

// Whether a block of the given span is quiet to the detector as it stands (a
// quiet block answers true once four quiet blocks have passed).
bool withholds(Silencer& silencer, int span)
{
    return judge(silencer, stereoSpan(span));
}

int linesContaining(const TestSupport::LogCapture& log, const std::string& needle)
{
    int count = 0;
    for (const std::string& line : log.lines())
        count += line.find(needle) != std::string::npos ? 1 : 0;
    return count;
}

// A detector that has heard sound, then quiet blocks of the given span.
Silencer afterSound(int quietBlocks, int span = 400)
{
    Silencer silencer;
    judge(silencer, loudBlock(256, 5000));
    for (int i = 0; i < quietBlocks; ++i)
        judge(silencer, stereoSpan(span));
    return silencer;
}

TEST(Silencer, a_microphone_quiet_from_the_start_is_withheld_at_once_and_sound_after_it_fades_in)
{
    Silencer silencer;
    std::vector<std::uint8_t> quiet = constantPcm(256, 2, 0);
    EXPECT_TRUE(silencer.containsSilence(2, 16, 44100, quiet));
    EXPECT_EQ(constantPcm(256, 2, 0), quiet);
    std::vector<std::uint8_t> stillQuiet = constantPcm(256, 2, 0);
    EXPECT_TRUE(silencer.containsSilence(2, 16, 44100, stillQuiet)) << "counted as four quiet blocks";
    EXPECT_EQ(constantPcm(256, 2, 0), stillQuiet) << "no fade";

    std::vector<std::uint8_t> loud = constantPcm(100, 2, 6400);
    ZyrAudio::storeSample(loud.data(), 199, -6400); // a span on the right side
    EXPECT_FALSE(silencer.containsSilence(2, 16, 44100, loud));
    const std::vector<int> samples = samplesOf(loud);
    for (int frame : {0, 1, 32, 63})
        EXPECT_EQ(6400 * frame / 64, samples[2 * frame]) << frame;
    EXPECT_EQ(6400, samples[2 * 64]) << "the fade in ends after 64 frames";
    EXPECT_EQ(4, sentBeforeWithheld(silencer)) << "sound starts a new quiet stretch";
}

TEST(Silencer, a_quiet_stretch_after_sound_goes_out_for_four_blocks_the_last_faded_out)
{
    Silencer silencer = afterSound(0);
    std::vector<bool> answers;
    std::vector<std::uint8_t> fourth;
    for (int i = 1; i <= 12; ++i) {
        std::vector<std::uint8_t> block = stereoSpan(400, 200);
        answers.push_back(silencer.containsSilence(2, 16, 44100, block));
        if (i == 4)
            fourth = block;
    }
    EXPECT_EQ((std::vector<bool>{false, false, false, false, true, true, true, true, true, true, true, true}),
              answers);

    // Over its last 128 frames: sample × (127 - i) / 128; the last frame is 0.
    const std::vector<int> original = samplesOf(stereoSpan(400, 200));
    const std::vector<int> faded = samplesOf(fourth);
    for (std::size_t frame = 0; frame < 200; ++frame) {
        const int i = static_cast<int>(frame) - 72;
        for (int side = 0; side < 2; ++side) {
            const int want = i < 0 ? original[2 * frame + side] : original[2 * frame + side] * (127 - i) / 128;
            ASSERT_EQ(want, faded[2 * frame + side]) << "frame " << frame;
        }
    }
    EXPECT_TRUE(withholds(silencer, 655)) << "the signal threshold stays: 400 is not below 512 / 3";
    EXPECT_FALSE(withholds(silencer, 656));
    EXPECT_FALSE(withholds(silencer, 513));
    EXPECT_FALSE(withholds(silencer, 512));
    EXPECT_EQ(3, sentBeforeWithheld(silencer)) << "the silence threshold stays: 513 is loud, 512 quiet";
}

// Whether a block of the given span counts as quiet after so many quiet blocks.
struct ToleranceCase
{
    int quietBefore;
    int span;
    bool quiet;
};

class SilencerTolerance : public testing::TestWithParam<ToleranceCase>
{
};

TEST_P(SilencerTolerance, a_span_up_to_the_threshold_is_quiet)
{
    const ToleranceCase c = GetParam();
    Silencer silencer = afterSound(c.quietBefore);
    judge(silencer, stereoSpan(c.span));
    // A quiet block moves the stretch on by one; a loud one starts it again.
    const int quietAfter = c.quiet ? c.quietBefore + 1 : 0;
    EXPECT_EQ(quietAfter >= 4 ? 0 : 4 - quietAfter, sentBeforeWithheld(silencer));
}

INSTANTIATE_TEST_SUITE_P(Silencer, SilencerTolerance,
                         testing::Values(ToleranceCase{0, 512, true}, ToleranceCase{0, 513, false},
                                         ToleranceCase{3, 600, false}, ToleranceCase{4, 600, true},
                                         ToleranceCase{4, 655, true}, ToleranceCase{4, 656, false}));

TEST(Silencer, the_thresholds_fall_towards_a_steady_background_noise_and_stay)
{
    TestSupport::LogCapture log;
    Silencer silencer = afterSound(10, 100);
    EXPECT_TRUE(log.contains("DEBUG - Audio silence threshold: 150 signal threshold: 300"));
    for (int i = 0; i < 10; ++i)
        judge(silencer, stereoSpan(100));
    EXPECT_EQ(1, linesContaining(log, "Audio silence threshold")) << "100 is not below 150 / 3";
    EXPECT_TRUE(withholds(silencer, 300)) << "the signal threshold is 300";
    EXPECT_FALSE(withholds(silencer, 301));
    EXPECT_FALSE(withholds(silencer, 151));
    EXPECT_FALSE(withholds(silencer, 150));
    EXPECT_EQ(3, sentBeforeWithheld(silencer)) << "the silence threshold is 150: 151 is loud, 150 quiet";

    Silencer hushed = afterSound(10, 20);
    EXPECT_TRUE(log.contains("DEBUG - Audio silence threshold: 48 signal threshold: 96"));
    EXPECT_TRUE(withholds(hushed, 96));
    EXPECT_FALSE(withholds(hushed, 97));
    EXPECT_FALSE(withholds(hushed, 49));
    EXPECT_FALSE(withholds(hushed, 48));
    EXPECT_EQ(3, sentBeforeWithheld(hushed)) << "the silence threshold is 48";
}

TEST(Silencer, mono_blocks_are_scanned_and_faded_sample_by_sample)
{
    Silencer silencer;
    std::vector<std::uint8_t> loud = pcm({-300, 300, 1000, 1000});
    EXPECT_FALSE(silencer.containsSilence(1, 16, 44100, loud)) << "a span of 1300";
    std::vector<std::uint8_t> quiet = pcm({-256, 256, 0});
    EXPECT_FALSE(silencer.containsSilence(1, 16, 44100, quiet)) << "a span of 512 is quiet, sent as the first";

    // A block shorter than the fade is faded over its whole length.
    std::vector<std::uint8_t> shortBlock = constantPcm(10, 1, 1000);
    silencer.rampAudioUp(1, 16, 44100, shortBlock);
    EXPECT_EQ((std::vector<int>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900}), samplesOf(shortBlock));
    std::vector<std::uint8_t> fadingOut = constantPcm(4, 1, 1000);
    silencer.rampAudioDown(1, 16, 44100, fadingOut);
    EXPECT_EQ((std::vector<int>{750, 500, 250, 0}), samplesOf(fadingOut));
}

TEST(Silencer, eight_bit_blocks_get_the_quiet_test_only)
{
    Silencer silencer = afterSound(0);
    std::vector<std::uint8_t> loud(64, 131);
    EXPECT_FALSE(silencer.containsSilence(2, 8, 44100, loud));
    EXPECT_EQ(4, sentBeforeWithheld(silencer)) << "131 is loud while the tolerance is 2";
    silencer = afterSound(0);

    std::vector<std::uint8_t> quiet(64, 130);
    EXPECT_FALSE(silencer.containsSilence(2, 8, 44100, quiet)) << "the first quiet block of a stretch";
    for (int i = 0; i < 3; ++i) {
        std::vector<std::uint8_t> block(64, 126);
        EXPECT_FALSE(silencer.containsSilence(2, 8, 44100, block));
        EXPECT_EQ(std::vector<std::uint8_t>(64, 126), block) << "no fade at 8 bits";
    }
    std::vector<std::uint8_t> wider(64, 132);
    EXPECT_TRUE(silencer.containsSilence(2, 8, 44100, wider)) << "after four quiet blocks the tolerance is 4";
}

TEST(Silencer, an_empty_block_is_not_silence_and_changes_nothing)
{
    Silencer silencer = afterSound(2);
    std::vector<std::uint8_t> empty;
    EXPECT_FALSE(silencer.containsSilence(2, 16, 44100, empty));
    EXPECT_EQ(2, sentBeforeWithheld(silencer));
}

} // namespace
