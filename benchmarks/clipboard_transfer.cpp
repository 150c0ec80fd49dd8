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
        const Ice::ByteSeq joined = transfer.takeBytes();
        benchmark::DoNotOptimize(joined.data());
    }
    state.counters["MBps"] = benchmark::Counter(static_cast<double>(size) * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitAndJoin)->Unit(benchmark::kMillisecond);

using ZyrClipboard::LinuxLocalCpb;

QString textOfLines(int size)
{
    QString text(size, QChar('a'));
    for (int i = 79; i < size; i += 80)
        text[i] = QChar('\n');
    return text;
}

// The same text as a peer sends it: CR LF line ends and a terminating NUL.
Ice::ByteSeq peerBytesOfLines(int size)
{
    Ice::ByteSeq bytes;
    bytes.reserve(static_cast<std::size_t>(size + size / 80 + 1));
    for (int i = 0; i < size; ++i) {
        if (i % 80 == 79) {
            bytes.push_back('\r');
            bytes.push_back('\n');
        } else {
            bytes.push_back('a');
        }
    }
    bytes.push_back(0);
    return bytes;
}

// The conversions the local clipboard makes of its text for a peer.
void BM_TextToPeer(benchmark::State& state)
{
    const QString text = textOfLines(600000);
    for (auto _ : state) {
        QString copy = text;
        LinuxLocalCpb::convertLFToCRLF(copy);
        Ice::ByteSeq bytes;
        LinuxLocalCpb::QStringToIceByteSeq(copy, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["MBps"] = benchmark::Counter(600000.0 * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextToPeer)->Unit(benchmark::kMillisecond);

// The conversions the local clipboard makes of a peer's text.
void BM_TextFromPeer(benchmark::State& state)
{
    const Ice::ByteSeq bytes = peerBytesOfLines(600000);
    for (auto _ : state) {
        QString text;
        LinuxLocalCpb::iceByteSeqToQString(bytes, text);
        LinuxLocalCpb::convertCRLFToLF(text);
        benchmark::DoNotOptimize(text.size());
    }
    state.counters["MBps"] = benchmark::Counter(static_cast<double>(bytes.size()) * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextFromPeer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
