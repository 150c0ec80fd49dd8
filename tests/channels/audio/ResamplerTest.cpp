// The resampler: frame counts, the choice of filter, sample-exact output of both
// filters, volume, channel mixing, and the formats it refuses.

#include "AudioTestSupport.h"
#include "Resampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using AudioTest::pcm;
using ZyrAudio::Resampler;
using ZyrAudio::Type16Bit;
using ZyrAudio::TypeFloat;

// Reads 16-bit samples, low byte first, and drops an odd last byte. Comparing i + 1 with the size
// avoids subtracting from an unsigned size that may be 0.
std::vector<int> samples(const std::vector<std::uint8_t>& bytes)
{
    std::vector<int> out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8))));
    return out;
}

// A started resampler from (inChannels, inRate) to (outChannels, outRate) at volume.
struct Conversion
{
    Resampler resampler;
    Conversion(std::uint64_t inChannels, std::uint64_t inRate, std::uint64_t outChannels, std::uint64_t outRate,
               double volume = 1.0)
    {
        EXPECT_EQ(0, resampler.setInputFormat(inChannels, Type16Bit, inRate));
        EXPECT_EQ(0, resampler.setOutputFormat(outChannels, Type16Bit, outRate));
        EXPECT_EQ(0, resampler.setVolume(volume));
        resampler.startStream();
    }
    std::vector<int> run(const std::vector<int>& input)
    {
        std::vector<std::uint8_t> out;
        EXPECT_EQ(0, resampler.resample(pcm(input), out));
        return samples(out);
    }
};

struct FrameCountCase
{
    std::uint64_t inRate, outRate;
    std::size_t inFrames, outFrames;
};

class ResamplerFrameCount : public testing::TestWithParam<FrameCountCase>
{
};

TEST_P(ResamplerFrameCount, output_frames_follow_the_single_precision_ratio_rounded)
{
    const FrameCountCase c = GetParam();
    Conversion conversion(1, c.inRate, 1, c.outRate);
    // outputFrames() takes bytes, hence 2 for each mono 16-bit frame. Its forecast must equal what
    // resample() really delivers.
    EXPECT_EQ(c.outFrames, conversion.resampler.outputFrames(c.inFrames * 2));
    EXPECT_EQ(c.outFrames, conversion.run(std::vector<int>(c.inFrames, 100)).size());
}

// 1000 frames from 22050 to 48000 Hz give 2176.87, rounded up to 2177, and a single frame gives
// 2.18, rounded down to 2.
INSTANTIATE_TEST_SUITE_P(Examples, ResamplerFrameCount,
                         testing::Values(FrameCountCase{22050, 48000, 441, 960}, FrameCountCase{22050, 48000, 1000, 2177},
                                         FrameCountCase{44100, 48000, 4410, 4800},
                                         FrameCountCase{48000, 44100, 480, 441}, FrameCountCase{22050, 48000, 1, 2},
                                         FrameCountCase{22050, 44100, 512, 1024}));

// The filter shows in the first sample of a steady signal: the cubic filter runs
// one input sample behind from a history of zeros (-1600 / 16 when doubling,
// -3 * 1600 / 128 when quadrupling), the linear one starts on the first input sample.
TEST(Resampler, picks_the_cubic_filter_only_for_exact_doubling_and_quadrupling)
{
    // 11025 to 48000 is a factor of about 4.35 and 22050 to 48000 about 2.18, so both are close to
    // a cubic ratio and must still use the linear filter.
    const struct
    {
        std::uint64_t in, out;
        bool cubic;
    } cases[] = {{22050, 44100, true},  {11025, 44100, true},  {24000, 48000, true},  {12000, 48000, true},
                 {22050, 48000, false}, {11025, 48000, false}, {44100, 48000, false}, {48000, 44100, false},
                 {48000, 48000, false}};
    for (const auto& c : cases) {
        Conversion conversion(2, c.in, 2, c.out);
        const std::vector<int> out = conversion.run(std::vector<int>(2 * 64, 1600));
        ASSERT_GE(out.size(), 2u) << c.in << " -> " << c.out;
        // Quadrupling gives -3 x 1600 / 128 = -37.5, cut toward zero to -37. A linear start
        // returns the input value 1600 itself.
        const int first = !c.cubic ? 1600 : c.out == 2 * c.in ? -100 : -37;
        EXPECT_EQ(first, out[0]) << c.in << " -> " << c.out;
        EXPECT_EQ(first, out[1]) << c.in << " -> " << c.out;
    }
    // Two channels into one at twice the rate: the cubic filter cannot mix, so
    // the linear one serves (each channel at half gain).
    Conversion downmix(2, 22050, 1, 44100);
    // Half of 1600 from each channel adds up to 1600 again, whereas the cubic filter would have
    // started with -100.
    EXPECT_EQ(1600, downmix.run(std::vector<int>(2 * 64, 1600)).at(0));
}

TEST(Resampler, before_the_first_start_every_packet_comes_out_empty)
{
    Resampler resampler;
    resampler.setInputFormat(1, Type16Bit, 22050);
    resampler.setOutputFormat(1, Type16Bit, 48000);
    // Filled beforehand, so the test shows that resample() empties the buffer and does not merely
    // leave it alone. The call still counts as a success.
    std::vector<std::uint8_t> out(10, 1);
    EXPECT_EQ(0, resampler.resample(pcm({1, 2, 3}), out));
    EXPECT_TRUE(out.empty());
}

// Input and expected samples are interleaved by channel, and each case runs as a single packet on
// a newly started resampler.
struct GoldenCase
{
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* name;
    std::uint64_t inChannels, inRate, outChannels, outRate;
    double volume;
    std::vector<int> input, expected;
};

class ResamplerGolden : public testing::TestWithParam<GoldenCase>
{
};

TEST_P(ResamplerGolden, produces_the_exact_samples)
{
    const GoldenCase& c = GetParam();
    Conversion conversion(c.inChannels, c.inRate, c.outChannels, c.outRate, c.volume);
    EXPECT_EQ(c.expected, conversion.run(c.input));
}

// The doubled values fit midpoints weighted -1, 9, 9, -1 over 16: from silence, 1600 gives -100,
// then 8 x 100 = 800, then 17 x 100 = 1700, with the input samples in between. The linear filter
// spreads its output from the first input to the last, so 0 and 1000 in four frames rise by a
// third each: 333, 666, 1000. Results are cut toward zero (500.5 becomes 500) and limited to
// -32767 to 32767. In the loud downmix 30000 + 30000 reaches the limit, while 30000 - 30000 gives
// 0.
INSTANTIATE_TEST_SUITE_P(
    Vectors, ResamplerGolden,
    testing::Values(
        GoldenCase{"cubic_double_from_silence", 1, 22050, 1, 44100, 1.0, {1600, 1600, 1600},
                   {-100, 0, 800, 1600, 1700, 1600}},
        GoldenCase{"cubic_quadruple", 1, 12000, 1, 48000, 1.0, {3200, 3200},
                   {-75, -200, -225, 0, 650, 1600, 2550, 3200}},
        // trunc(512 x 0.3) = 153: every value times 153/512, toward zero.
        GoldenCase{"cubic_volume_in_512ths", 1, 22050, 1, 44100, 0.3, {1600, 1600, 1600},
                   {-29, 0, 239, 478, 508, 478}},
        GoldenCase{"cubic_stereo_keeps_channels_apart", 2, 22050, 2, 44100, 1.0, {1600, -1600, 1600, -1600},
                   {-100, 100, 0, 0, 800, -800, 1600, -1600}},
        GoldenCase{"linear_ends_on_the_packet_edges", 1, 22050, 1, 48000, 1.0, {0, 1000}, {0, 333, 666, 1000}},
        GoldenCase{"equal_rates_half_volume_truncates", 1, 48000, 1, 48000, 0.5, {1001, -1001, 1001},
                   {500, -500, 500}},
        GoldenCase{"equal_rates_double_volume_clamps", 1, 48000, 1, 48000, 2.0, {20000, -20000}, {32767, -32767}},
        GoldenCase{"equal_rates_tenfold_volume", 1, 48000, 1, 48000, 10.0, {100, -3000}, {1000, -30000}},
        GoldenCase{"equal_rates_negative_volume_inverts", 1, 48000, 1, 48000, -0.5, {1001, -1001}, {-500, 500}},
        GoldenCase{"lowest_sample_becomes_symmetric", 1, 48000, 1, 48000, 1.0, {-32768, 5}, {-32767, 5}},
        GoldenCase{"two_channels_into_one_at_half_each", 2, 48000, 1, 48000, 1.0, {1000, 3000, -400, 0},
                   {2000, -200}},
        // Loud channels mixed at a gain above one: the sum is clamped, not wrapped.
        GoldenCase{"downmix_sums_before_the_clamp", 2, 48000, 1, 48000, 2.0, {30000, 30000, 30000, -30000},
                   {32767, 0}},
        GoldenCase{"one_channel_into_two_is_heard_on_both", 1, 48000, 2, 48000, 1.0, {7, -9}, {7, 7, -9, -9}},
        GoldenCase{"one_channel_into_two_at_double_rate", 1, 22050, 2, 44100, 1.0, {1600},
                   {-100, -100, 0, 0}}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// Splitting three samples into packets of one and two must give the same output as sending them
// together. After a restart the filter begins from zeros again with -100, where a kept history of
// 1600 would have given 1600 at once.
TEST(Resampler, cubic_history_carries_across_packets_and_start_clears_it)
{
    Conversion conversion(1, 22050, 1, 44100);
    std::vector<int> joined = conversion.run({1600});
    const std::vector<int> rest = conversion.run({1600, 1600});
    joined.insert(joined.end(), rest.begin(), rest.end());
    EXPECT_EQ((std::vector<int>{-100, 0, 800, 1600, 1700, 1600}), joined);

    conversion.resampler.startStream();
    EXPECT_EQ((std::vector<int>{-100, 0}), conversion.run({1600}));
}

TEST(Resampler, a_trailing_partial_frame_is_ignored)
{
    Conversion conversion(1, 48000, 1, 48000);
    std::vector<std::uint8_t> input = pcm({1234});
    // Three bytes hold one whole mono frame and half of another.
    input.push_back(0x7f);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(0, conversion.resampler.resample(input, out));
    EXPECT_EQ(std::vector<int>{1234}, samples(out));

    // Less than one frame is no error. The result of the previous call is still in out, so an
    // empty buffer shows that it was replaced.
    std::vector<std::uint8_t> oneByte{0x55};
    EXPECT_EQ(0, conversion.resampler.resample(oneByte, out));
    EXPECT_TRUE(out.empty());
}

TEST(Resampler, float_output_fills_the_buffer_with_scaled_samples)
{
    Resampler resampler;
    resampler.setInputFormat(1, Type16Bit, 48000);
    resampler.setOutputFormat(2, TypeFloat, 48000);
    resampler.startStream();
    std::vector<std::uint8_t> out;
    ASSERT_EQ(0, resampler.resample(pcm({16384, -32767, 1}), out));
    ASSERT_EQ(3u * 2 * sizeof(float), out.size());
    std::vector<float> values(6);
    std::memcpy(values.data(), out.data(), out.size());
    // Samples are divided by 32768, a power of two, so the floats are exact and can be compared
    // for equality. Each mono sample appears in both channels.
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, -32767 / 32768.0f, -32767 / 32768.0f, 1 / 32768.0f, 1 / 32768.0f}),
              values);
}

TEST(Resampler, refuses_formats_and_volumes_it_cannot_take_and_keeps_the_previous)
{
    Conversion conversion(2, 22050, 2, 48000, 0.5);
    Resampler& r = conversion.resampler;
    // Each refused call returns 1 and must change nothing, which the conversions further down
    // prove by still using the values from the constructor.
    EXPECT_EQ(1, r.setInputFormat(0, Type16Bit, 22050));
    EXPECT_EQ(1, r.setInputFormat(3, Type16Bit, 22050));
    EXPECT_EQ(1, r.setInputFormat(2, ZyrAudio::Type8Bit, 22050));
    EXPECT_EQ(1, r.setInputFormat(2, Type16Bit, 0));
    EXPECT_EQ(1, r.setOutputFormat(2, ZyrAudio::Type8Bit, 48000));
    EXPECT_EQ(1, r.setOutputFormat(2, Type16Bit, Resampler::kMaxRate + 1));
    // Still two channels of 22050 Hz into two of 48000 Hz, at half volume.
    r.startStream();
    // 441 stereo frames of 4 bytes give 960 frames at 48000 Hz, so neither the input nor the
    // output format has moved.
    EXPECT_EQ(960u, r.outputFrames(441 * 4));
    EXPECT_EQ((std::vector<int>{500, -500, 500, -500}), conversion.run({1000, -1000}));

    // NaN is refused and the half volume stays in force: 1000 still comes out as 500.
    EXPECT_EQ(1, r.setVolume(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ((std::vector<int>{500, -500, 500, -500}), conversion.run({1000, -1000}));

    // The loudest volumes on the loudest samples stay within range, through both filters.
    for (double volume : {1e30, -1e30, -std::numeric_limits<double>::infinity()}) {
        // Conversion expects setVolume() to return 0, so even an infinite volume is accepted,
        // unlike NaN. The output must then be limited, and -32768 would fail the check as well.
        Conversion cubic(1, 22050, 1, 44100, volume);
        for (int s : cubic.run({32767, -32768, 32767, -32768}))
            EXPECT_LE(std::abs(s), 32767);
        // Mixing two channels into one sends the same volumes through the linear filter, where the
        // sum of both channels must be limited too.
        Conversion linear(2, 22050, 1, 48000, volume);
        for (int s : linear.run({32767, -32768, 32767, 32767, -32768, -32768}))
            EXPECT_LE(std::abs(s), 32767);
    }
}

TEST(Resampler, volume_survives_a_restart)
{
    // startStream() clears the filter's history but not the volume, so 100 still becomes 50 after
    // the second start.
    Conversion conversion(1, 48000, 1, 48000, 0.5);
    conversion.resampler.startStream();
    EXPECT_EQ(std::vector<int>{50}, conversion.run({100}));
}

} // namespace
