// Clipboard text on its way: a 16 MiB transfer cut into 256 KiB chunks and
// joined again (the largest a transfer may be), and the text of format "1"
// turned into bytes for a peer and back (a 600000-character text with a line
// end every 80 characters). Counters in megabytes per second.
#include "ClipboardChunks.h"
#include "ClipboardReassembly.h"
#include "LinuxLocalCpb.h"

#include <benchmark/benchmark.h>

namespace {

using ZyrClipboard::ClipboardChunks;
using ZyrClipboard::ClipboardData;

void BM_SplitAndJoin(benchmark::State& state)
{
    const int size = ClipboardChunks::MaxTransferBytes;
    const ClipboardData data{size, Ice::ByteSeq(static_cast<std::size_t>(size), 'x'), 0};
    for (auto _ : state) {
        ZyrClipboard::ClipboardReassembly transfer(true);
        for (const ClipboardData& chunk : ClipboardChunks::split(data))
            transfer.add(chunk);
        benchmark::DoNotOptimize(transfer.bytes().data());
    }
    state.counters["MBps"] = benchmark::Counter(static_cast<double>(size) * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitAndJoin)->Unit(benchmark::kMillisecond);

QString textOfLines(int size)
{
    QString text(size, QChar('a'));
    for (int i = 79; i < size; i += 80)
        text[i] = QChar('\n');
    return text;
}

void BM_TextToPeer(benchmark::State& state)
{
    const QString text = textOfLines(600000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZyrClipboard::LinuxLocalCpb::bytesForPeer(text).data());
    state.counters["MBps"] = benchmark::Counter(600000.0 * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextToPeer)->Unit(benchmark::kMillisecond);

void BM_TextFromPeer(benchmark::State& state)
{
    const Ice::ByteSeq bytes = ZyrClipboard::LinuxLocalCpb::bytesForPeer(textOfLines(600000));
    for (auto _ : state)
        benchmark::DoNotOptimize(ZyrClipboard::LinuxLocalCpb::textFromPeer(bytes).size());
    state.counters["MBps"] = benchmark::Counter(static_cast<double>(bytes.size()) * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextFromPeer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
