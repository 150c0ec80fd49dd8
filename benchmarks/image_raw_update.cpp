// Full-screen RAW updates through the image servant's update road into a
// 1920 x 1080 frame buffer (made on the X display, as in the receiver), next to
// a plain memcpy of the same bytes: the road should cost little more than the
// copy itself.

#include "Bitmap.h"
#include "ImageBytes.h"
#include "DisplayModel.h"
#include "MemoryBitmap.h"
#include "Logger.h"
#include "NullImageSession.h"
#include "QtCursorFactory.h"
#include "ReceiverImpl.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;

Ice::ByteSeq payload()
{
    Ice::ByteSeq bytes(kBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<Ice::Byte>(i * 7);
    return bytes;
}

void BM_RawUpdateFullFrame(benchmark::State& state)
{
    Receiver::DisplayModel model(nullptr, nullptr, std::make_unique<Cursors::QtCursorFactory>());
    model.setResolution(kWidth, kHeight);
    TestSupport::NullImageSession session;
    Receiver::ReceiverImplPtr servant = new Receiver::ReceiverImpl(session, model);
    const Ice::ByteSeq data = payload();
    for (auto _ : state) {
        servant->putImageUpdate(ZyrCodec::CodecRaw, 0, 0, kWidth, kHeight, Imagery::bytesOf(data), Ice::emptyCurrent);
        servant->endImageUpdate(1, Ice::emptyCurrent);
        benchmark::DoNotOptimize(model.m_frameBuffer->getBitmapBits()->getBits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_RawUpdateFullFrame)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFullFrame(benchmark::State& state)
{
    TestSupport::MemoryBitmap frame(kWidth, kHeight);
    const Ice::ByteSeq data = payload();
    for (auto _ : state) {
        std::memcpy(frame.getBitmapBits()->getBits(), data.data(), kBytes);
        benchmark::DoNotOptimize(frame.getBitmapBits()->getBits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_MemcpyFullFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    g_logger.setLevel(ZyrUtilities::Log::NONE);
    XInitThreads();
    if (!std::getenv("DISPLAY")) {
        std::fputs("bench_image_raw_update needs an X display (DISPLAY)\n", stderr);
        return 1;
    }
    QGuiApplication app(argc, argv);  // the frame buffer is made on its X display
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
