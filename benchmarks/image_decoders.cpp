// Decoding speed of full-screen NC, Ostrel2 and JPEG-LS updates, in megapixels
// per second, with a memcpy of the decoded frame as the yardstick.
#include "JlsTestUtil.h"
#include "JpegLsDecoder.h"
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
    ZyrCodec::PixelBufferView view()
    {
        return {reinterpret_cast<unsigned char*>(pixels.data()), kWidth, kHeight, kWidth * 4};
    }
};

void report(benchmark::State& state, size_t payloadBytes)
{
    state.counters["MP/s"] =
        benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["payload_kB"] = double(payloadBytes) / 1024.0;
}

// Decodes the full-frame payload once per iteration; decode(payload, rect,
// view) answers whether the update decoded.
template <class Decode>
void decodeFullFrames(benchmark::State& state, const std::vector<uint8_t>& payload, Decode decode)
{
    Frame frame;
    const ZyrCodec::UpdateRect rect{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        if (!decode(payload, rect, frame.view())) {
            state.SkipWithError("the update did not decode");
            return;
        }
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    report(state, payload.size());
}

void ncDecode(benchmark::State& state, ZyrCodec::NcTransform::Path path)
{
    if (path == ZyrCodec::NcTransform::Path::Sse2 && !ZyrCodec::NcTransform::sse2Available()) {
        state.SkipWithError("no SSE2 in this build");
        return;
    }
    ZyrCodec::NcDecoder decoder(path);
    decodeFullFrames(state, DecoderTests::syntheticNcPayload(kWidth, kHeight, 7),
                     [&](const std::vector<uint8_t>& payload, const ZyrCodec::UpdateRect& rect,
                         const ZyrCodec::PixelBufferView& view) {
                         return decoder.decode(payload.data(), payload.size(), rect, view);
                     });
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
    ZyrCodec::VortaDecoder decoder;
    decodeFullFrames(
        state, DecoderTests::syntheticVortaStream(kWidth, kHeight, 7, uint32_t(state.range(0))),
        [&](const std::vector<uint8_t>& stream, const ZyrCodec::UpdateRect& rect,
            const ZyrCodec::PixelBufferView& view) {
            return decoder.decode(stream.data(), stream.size(), rect, view) == 0;
        });
}

// A lossless JPEG-LS payload of four pixel-interleaved components (the frame
// buffer's byte order), as the test sender codes a full screen.
std::vector<uint8_t> jpegLsPayload(JlsTest::Pattern pattern)
{
    const std::vector<uint8_t> stream =
        JlsTest::encodeOurs(JlsTest::makeInfo(kWidth, kHeight, 4, 2, 0),
                            JlsTest::makeImage(pattern, kWidth, kHeight, 4));
    std::vector<uint8_t> payload(8);
    const uint32_t header[2] = {42, uint32_t(stream.size())};
    for (size_t i = 0; i < 8; ++i) {
        payload[i] = uint8_t(header[i / 4] >> (8 * (i % 4)));
    }
    payload.insert(payload.end(), stream.begin(), stream.end());
    return payload;
}

void JpegLs(benchmark::State& state, JlsTest::Pattern pattern)
{
    ZyrCodec::JpegLsDecoder decoder;
    decodeFullFrames(state, jpegLsPayload(pattern),
                     [&](const std::vector<uint8_t>& payload, const ZyrCodec::UpdateRect& rect,
                         const ZyrCodec::PixelBufferView& view) {
                         return decoder.decode(payload.data(), payload.size(), rect, view);
                     });
}

void JpegLsText(benchmark::State& state)
{
    JpegLs(state, JlsTest::Pattern::Text);
}

void JpegLsSmooth(benchmark::State& state)
{
    JpegLs(state, JlsTest::Pattern::Smooth);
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
BENCHMARK(JpegLsText)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLsSmooth)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
