// The cost of the audio path per second of sound, which should stay under 1%
// of one core (counter share_of_core below 0.01): the resampler alone on the
// conversions the receiver meets and the microphone's mix of stereo into mono
// (the player adds a float conversion and its rings, which live in the JACK
// player).

#include "Resampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// 20 ms of a two-tone signal at rate, channels interleaved.
std::vector<std::uint8_t> packet(int channels, int rate)
{
    const int frames = rate / 50;
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double t = static_cast<double>(i) / rate;
            const auto sample = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * (440 + 220 * c) * t));
            const auto raw = static_cast<std::uint16_t>(sample);
            bytes.push_back(static_cast<std::uint8_t>(raw & 0xff));
            bytes.push_back(static_cast<std::uint8_t>(raw >> 8));
        }
    return bytes;
}

// Reports the CPU time per second of audio as a share of one core.
void reportShare(benchmark::State& state)
{
    state.counters["share_of_core"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate |
                                                                        benchmark::Counter::kInvert);
}

// One second of audio (50 packets) through a resampler per iteration.
void BM_Resample(benchmark::State& state)
{
    const int inChannels = static_cast<int>(state.range(0));
    const int inRate = static_cast<int>(state.range(1));
    const int outChannels = static_cast<int>(state.range(2));
    const int outRate = static_cast<int>(state.range(3));
    ZyrAudio::Resampler resampler;
    resampler.setInputFormat(static_cast<std::uint64_t>(inChannels), ZyrAudio::Type16Bit,
                             static_cast<std::uint64_t>(inRate));
    resampler.setOutputFormat(static_cast<std::uint64_t>(outChannels), ZyrAudio::Type16Bit,
                              static_cast<std::uint64_t>(outRate));
    resampler.setVolume(0.8);
    resampler.startStream();
    const std::vector<std::uint8_t> input = packet(inChannels, inRate);
    std::vector<std::uint8_t> output;
    for (auto _ : state) {
        for (int p = 0; p < 50; ++p) {
            resampler.resample(input, output);
            benchmark::DoNotOptimize(output.data());
        }
        benchmark::ClobberMemory();
    }
    reportShare(state);
}
// Speaker rates into a 48 kHz server (linear, cubic, equal), and the
// microphone's 48 kHz stereo capture mixed into 22050 Hz mono.
BENCHMARK(BM_Resample)
    ->ArgNames({"in_ch", "in_hz", "out_ch", "out_hz"})
    ->Args({2, 44100, 2, 48000})
    ->Args({2, 22050, 2, 48000})
    ->Args({2, 24000, 2, 48000})
    ->Args({2, 48000, 2, 48000})
    ->Args({2, 48000, 1, 22050})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
