// Feeds a sequence of clipboard data records to the reassembly of a transfer, as
// a sender's chunks arrive. Each record is read from the input as its claimed
// size and bytes still to follow (two little-endian 32-bit integers), then a
// byte count (one byte) and that many bytes. Checks that a whole transfer holds
// exactly the bytes its first chunk announced and its chunks carried, that the
// chunk rule cuts and joins every well-formed record losslessly, and that
// nothing crashes or reads past a record.
#include "ClipboardChunks.h"
#include "ClipboardReassembly.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

std::int32_t int32At(const std::uint8_t* data)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | data[i];
    std::int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

void checkSplit(const ZyrClipboard::ClipboardData& record)
{
    using ZyrClipboard::ClipboardChunks;
    if (!ClipboardChunks::isWellFormed(record) || record.remaining > ClipboardChunks::MaxTransferBytes)
        return;
    // A small chunk size, so that short records are cut too.
    const std::vector<ZyrClipboard::ClipboardData> chunks = ClipboardChunks::split(record, 7);
    Ice::ByteSeq joined;
    for (const ZyrClipboard::ClipboardData& chunk : chunks) {
        if (!ClipboardChunks::isWellFormed(chunk) || (chunk.size > 7 && chunks.size() > 1))
            __builtin_trap();
        joined.insert(joined.end(), chunk.bytes.begin(), chunk.bytes.end());
    }
    if (joined != record.bytes || chunks.back().remaining != record.remaining)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using ZyrClipboard::ClipboardReassembly;
    ClipboardReassembly transfer(true, 4096, 64);
    long long announced = 0;
    Ice::ByteSeq carried; // the bytes of the transfer in progress
    std::size_t at = 0;
    while (size - at >= 9) {
        ZyrClipboard::ClipboardData record;
        record.size = int32At(data + at);
        record.remaining = int32At(data + at + 4);
        const std::size_t count = std::min<std::size_t>(data[at + 8], size - at - 9);
        record.bytes.assign(data + at + 9, data + at + 9 + count);
        at += 9 + count;
        checkSplit(record);

        if (!transfer.inProgress()) {
            announced = static_cast<long long>(record.size) + record.remaining;
            carried.clear();
        }
        carried.insert(carried.end(), record.bytes.begin(), record.bytes.end());
        switch (transfer.add(record)) {
        case ClipboardReassembly::Complete:
            if (static_cast<long long>(carried.size()) != announced || transfer.takeBytes() != carried)
                __builtin_trap();
            break;
        case ClipboardReassembly::Incomplete:
            if (!transfer.inProgress())
                __builtin_trap();
            break;
        case ClipboardReassembly::Empty:
        case ClipboardReassembly::Malformed:
            if (transfer.inProgress())
                __builtin_trap();
            break;
        }
    }
    return 0;
}
