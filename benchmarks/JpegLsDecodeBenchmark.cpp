// Decoding speed of our JPEG-LS library against CharLS on the same streams
// (CharLS-encoded, standard subset). Each case times both decoders in the same
// run and reports megapixels per second of each and their ratio (ours/CharLS).
#include "JlsTestUtil.h"

#include <benchmark/benchmark.h>
#include <charls/charls.h>

#include <chrono>

using namespace JlsTest;

namespace {

// One stream to time; decodeBoth fixes the image size for all of them.
struct Case
{
    Pattern pattern;
    int components;
    // Indexes ilv in registerAll, so it must stay within 0 to 2.
    int interleave;
    // The NEAR bound of JPEG-LS: 0 is lossless, 2 lets a decoded sample differ from the original
    // by up to 2.
    int nearLoss;
};

void decodeBoth(benchmark::State& state, Case c)
{
    const int width = 1024, height = 768;
    const std::vector<uint8_t> image = makeImage(c.pattern, width, height, c.components);
    const std::vector<uint8_t> stream = charlsEncode(image, width, height, c.components, c.interleave, c.nearLoss);
    std::vector<uint8_t> ours(image.size()), theirs(image.size());
    double oursSeconds = 0, theirsSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        MemoryReader reader{&stream};
        // Creating and destroying the handle falls inside our time, as constructing the decoder
        // does inside that of CharLS.
        JlsHandle* h = JPEGLS_Create();
        // A failed start skips the decode. The stride is in bytes, 1024 * 3 = 3072 for three
        // components, whatever the interleave.
        const bool ok = JPEGLS_StartDecode(h, &MemoryReader::read, &reader) &&
                        JPEGLS_Decode(h, ours.data(), width * c.components);
        JPEGLS_Destroy(h);
        auto t1 = std::chrono::steady_clock::now();
        charls::jpegls_decoder dec(stream, true);
        dec.decode(theirs);
        auto t2 = std::chrono::steady_clock::now();
        // Checked only after t2, so that the branch counts in neither decoder's time.
        if (!ok)
            state.SkipWithError("our decoder failed");
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        theirsSeconds += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(theirs.data());
    }
    // Pixels, not samples: 1024 x 768 gives 0.786 megapixels per iteration, for one component and
    // for four alike.
    const double mp = double(width) * height * double(state.iterations()) / 1e6;
    state.counters["ours_MPps"] = mp / oursSeconds;
    state.counters["charls_MPps"] = mp / theirsSeconds;
    // The megapixels cancel out, so this is our speed over that of CharLS: 2 s against 3 s gives
    // 1.5, and above 1 ours is faster.
    state.counters["ratio"] = theirsSeconds / oursSeconds;
    state.counters["bytes"] = double(stream.size());
}

void registerAll()
{
    static const char* const ilv[] = {"none", "line", "sample"};
    const Case cases[] = {
        {Pattern::Smooth, 1, 0, 0}, {Pattern::Noisy, 1, 0, 0}, {Pattern::Text, 1, 0, 0}, {Pattern::Flat, 1, 0, 0},
        {Pattern::Smooth, 3, 2, 0}, {Pattern::Noisy, 3, 2, 0}, {Pattern::Text, 3, 2, 0}, {Pattern::Flat, 3, 2, 0},
        {Pattern::Smooth, 3, 1, 0}, {Pattern::Text, 3, 1, 0},  {Pattern::Smooth, 3, 0, 0}, {Pattern::Text, 3, 0, 0},
        {Pattern::Smooth, 4, 2, 0}, {Pattern::Text, 4, 2, 0},  {Pattern::Smooth, 3, 2, 2}, {Pattern::Text, 3, 2, 2},
    };
    for (const Case& c : cases) {
        // Three components with interleave 2 and nearLoss 2 end the name in 3c/sample/near2.
        const std::string name = std::string("decode/") + patternName(c.pattern) + "/" + std::to_string(c.components) +
                                 "c/" + ilv[c.interleave] + "/near" + std::to_string(c.nearLoss);
        // The benchmark keeps its own copy of c, since cases is gone by the time main runs it.
        benchmark::RegisterBenchmark(name.c_str(), decodeBoth, c)->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
