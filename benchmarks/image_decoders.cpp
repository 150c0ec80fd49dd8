// Decoding speed of full-screen NC, Ostrel2 and JPEG-LS updates, in megapixels
// per second, with a memcpy of the decoded frame as the yardstick.
#include "JlsTestUtil.h"
#include "JpegLsDecoder.h"
#include "NcTestCores.h"
#include "SyntheticStreams.h"
#include "VORTA_Decoder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kMegapixels = kWidth * kHeight / 1e6;

struct Frame
{
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0);
};

void report(benchmark::State& state, size_t payloadBytes)
{
    state.counters["MP/s"] =
        benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["payload_kB"] = double(payloadBytes) / 1024.0;
}

// Decodes the full-frame payload once per iteration; decode(payload, frame)
// answers whether the update decoded.
template <class Decode>
void decodeFullFrames(benchmark::State& state, const std::vector<uint8_t>& payload, Decode decode)
{
    Frame frame;
    for (auto _ : state) {
        if (!decode(payload, frame)) {
            state.SkipWithError("the update did not decode");
            return;
        }
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    report(state, payload.size());
}

// The NC core of the decoder the codec layer makes, or the tests' plain
// reference core, on the same payload.
void ncDecode(benchmark::State& state, ZyrCodec::NcBaseDecoder& core)
{
    decodeFullFrames(state, DecoderTests::syntheticNcPayload(kWidth, kHeight, 7),
                     [&](const std::vector<uint8_t>& payload, Frame& frame) {
                         return DecoderTests::decodePayload(core, payload.data(), payload.size(),
                                                            frame.pixels.data(), kWidth, kWidth,
                                                            kHeight) == 1;
                     });
}

void NcSse2(benchmark::State& state)
{
    DecoderTests::OpenNcCore core;
    ncDecode(state, core);
}

void NcReference(benchmark::State& state)
{
    DecoderTests::PortableNcCore core;
    ncDecode(state, core);
}

void Ostrel2(benchmark::State& state)
{
    ZyrCodec::VORTA_Decoder core;
    core.set_compression_quality(70);
    decodeFullFrames(
        state, DecoderTests::syntheticVortaStream(kWidth, kHeight, 7, uint32_t(state.range(0))),
        [&](const std::vector<uint8_t>& stream, Frame& frame) {
            std::vector<uint32_t*> rows(kHeight);
            for (int y = 0; y < kHeight; ++y) {
                rows[size_t(y)] = frame.pixels.data() + size_t(y) * kWidth;
            }
            return core.decode_image(kWidth, kHeight, stream.data(), stream.size(), rows.data()) == 0;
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

// The payload through the decoder the codec layer makes, as the image servant
// hands it on; the first frame is compared with the image.
void JpegLs(benchmark::State& state, JlsTest::Pattern pattern)
{
    ZyrCodec::JpegLsDecoder decoder;
    const std::vector<uint8_t> image = JlsTest::makeImage(pattern, kWidth, kHeight, 4);
    bool checked = false;
    decodeFullFrames(state, jpegLsPayload(pattern),
                     [&](const std::vector<uint8_t>& payload, Frame& frame) {
                         auto in = std::make_shared<Imagery::Image>();
                         in->bytes = const_cast<uint8_t*>(payload.data());
                         in->length = payload.size();
                         in->width = kWidth;
                         in->height = kHeight;
                         in->size = kWidth * kHeight * 4;
                         in->stride = kWidth;
                         auto out = std::make_shared<Imagery::Image>(*in);
                         out->bytes = reinterpret_cast<unsigned char*>(frame.pixels.data());
                         out->length = frame.pixels.size() * 4;
                         decoder.decode(in, out);
                         if (checked) {
                             return true;
                         }
                         checked = true;
                         return std::memcmp(frame.pixels.data(), image.data(), image.size()) == 0;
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
BENCHMARK(NcReference)->Unit(benchmark::kMillisecond);
// Argument: the stream's mode (1 with an activity map, 2 every tile active).
BENCHMARK(Ostrel2)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLsText)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLsSmooth)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
