// Regions: the create / unite / subtract / release pattern of the lens
// rectangles; decorators: one full-frame tint and overlay of a 1920 x 1200 frame.
#include "AlphaDecorator.h"
#include "Bitmap.h"
#include "MemoryBitmap.h"
#include "ImageOverlayDecorator.h"
#include "Region.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <random>

static void regionLensPattern(benchmark::State& state)
{
    // The fixed seed repeats the same rectangles from run to run; the generator lives outside the
    // loop, so iterations differ from one another.
    std::mt19937 rng(1);
    for (auto _ : state) {
        Utilities::_Region* a = Utilities::create(nullptr, 0);
        Utilities::_Region* b = Utilities::create(nullptr, 0);
        for (int i = 0; i < state.range(0); ++i) {
            // One random pair places both rectangles: 1500, 200 puts the one for a there and the
            // one for b at 200, 400.
            int x = int(rng() % 1800), y = int(rng() % 1100);
            Utilities::uniteCoords(a, a, x, y, 120, 90, Utilities::RectCoords);
            Utilities::uniteCoords(b, b, y, x % 1100, 60, 40, Utilities::RectCoords);
        }
        Utilities::subtract(a, a, b);
        Utilities::intersect(b, a, b);
        benchmark::DoNotOptimize(Utilities::area(a));
        // Both regions are created anew in every iteration, so they must be released here or they
        // would pile up.
        Utilities::destroy(a);
        Utilities::destroy(b);
    }
}
BENCHMARK(regionLensPattern)->Arg(4)->Arg(64);

static void tintFullFrame(benchmark::State& state)
{
    TestSupport::MemoryBitmap frame(1920, 1200);
    Receiver::AlphaDecorator tint(0.5f, 255, 0, 0);
    // The frame is not reset, so each pass tints the result of the one before.
    for (auto _ : state) {
        tint.decorateBitmap(&frame, 0, 0, 1920, 1200);
        benchmark::ClobberMemory();
    }
    // 9216000 bytes per pass; the product is 64-bit because a 32-bit int would overflow at 234
    // passes.
    state.SetBytesProcessed(int64_t(state.iterations()) * 1920 * 1200 * 4);
}
BENCHMARK(tintFullFrame);

static void overlayCentredImage(benchmark::State& state)
{
    TestSupport::MemoryBitmap frame(1920, 1200);
    QImage picture(400, 300, QImage::Format_ARGB32);
    // QImage leaves the pixels of a new image uninitialised, so they are filled first, with an
    // opaque grey.
    picture.fill(0xFF808080);
    Receiver::ImageOverlayDecorator overlay(picture);
    for (auto _ : state) {
        overlay.decorateBitmap(&frame, 0, 0, 1920, 1200);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(overlayCentredImage);

BENCHMARK_MAIN();
