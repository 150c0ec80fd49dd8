// Decoding speed of full-screen NC and Ostrel2 updates, in megapixels per
// second, with a memcpy of the decoded frame as the yardstick.
#include "NcDecoder.h"
#include "SyntheticStreams.h"
#include "VortaDecoder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kMegapixels = kWidth * kHeight / 1e6;

struct Frame
{
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0);
    ZyrCodec::PixelView view() { return {pixels.data(), kWidth, kHeight, kWidth}; }
};

void report(benchmark::State& state, size_t payloadBytes)
{
    state.counters["MP/s"] =
        benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["payload_kB"] = double(payloadBytes) / 1024.0;
}

void ncDecode(benchmark::State& state, ZyrCodec::NcTransform::Path path)
{
    if (path == ZyrCodec::NcTransform::Path::Sse2 && !ZyrCodec::NcTransform::sse2Available()) {
        state.SkipWithError("no SSE2 in this build");
        return;
    }
    const std::vector<uint8_t> payload = DecoderTests::syntheticNcPayload(kWidth, kHeight, 7);
    ZyrCodec::NcDecoder decoder(path);
    Frame frame;
    const ZyrCodec::UpdateRect rect{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        if (!decoder.decode(payload.data(), payload.size(), rect, frame.view())) {
            state.SkipWithError("synthetic NC update did not decode");
            return;
        }
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    report(state, payload.size());
}

void NcSse2(benchmark::State& state)
{
    ncDecode(state, ZyrCodec::NcTransform::Path::Sse2);
}

void NcPortable(benchmark::State& state)
{
    ncDecode(state, ZyrCodec::NcTransform::Path::Portable);
}

void Ostrel2(benchmark::State& state)
{
    const std::vector<uint8_t> stream =
        DecoderTests::syntheticVortaStream(kWidth, kHeight, 7, uint32_t(state.range(0)));
    ZyrCodec::VortaDecoder decoder;
    Frame frame;
    const ZyrCodec::UpdateRect rect{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        if (decoder.decode(stream.data(), stream.size(), rect, frame.view()) != 0) {
            state.SkipWithError("synthetic Ostrel2 update did not decode");
            return;
        }
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    report(state, stream.size());
}

// Copying the decoded frame once: the floor any decoder writing it stands on.
void MemcpyFrame(benchmark::State& state)
{
    Frame source;
    Frame target;
    for (size_t i = 0; i < source.pixels.size(); ++i) {
        source.pixels[i] = uint32_t(i * 2654435761u);
    }
    for (auto _ : state) {
        std::memcpy(target.pixels.data(), source.pixels.data(), source.pixels.size() * 4);
        benchmark::DoNotOptimize(target.pixels.data());
        benchmark::ClobberMemory();
    }
    report(state, source.pixels.size() * 4);
}

} // namespace

BENCHMARK(NcSse2)->Unit(benchmark::kMillisecond);
BENCHMARK(NcPortable)->Unit(benchmark::kMillisecond);
// Argument: the stream's mode (1 with an activity map, 2 every tile active).
BENCHMARK(Ostrel2)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
