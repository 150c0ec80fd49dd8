/*
 * Cuts clipboard records into pieces fit for sending and checks single records. The functions keep
 * no state: whoever gets the pieces learns from remaining whether more follow.
 */
#include "ClipboardChunks.h"

#include <algorithm>
#include <cstddef>

namespace ZyrClipboard {

std::vector<ClipboardData> ClipboardChunks::split(const ClipboardData& data, int chunkSize)
{
    const std::size_t size = data.bytes.size();
    if (chunkSize <= 0 || size <= static_cast<std::size_t>(chunkSize))
        return {data};
    std::vector<ClipboardData> chunks;
    // 600000 bytes in chunks of 262144 reserve 2 + 1 = 3 places and give pieces of 262144, 262144
    // and 75712 bytes, with remaining 337856, 75712 and 0.
    chunks.reserve(size / static_cast<std::size_t>(chunkSize) + 1);
    // Starts from data's own remaining, so cutting one part of a longer transfer still counts what
    // comes after that part.
    long long toFollow = static_cast<long long>(size) + data.remaining;
    for (std::size_t at = 0; at < size;) {
        const std::size_t count = std::min(size - at, static_cast<std::size_t>(chunkSize));
        toFollow -= static_cast<long long>(count);
        ClipboardData chunk;
        chunk.size = static_cast<Ice::Int>(count);
        chunk.bytes.assign(data.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           data.bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
        chunk.remaining = static_cast<Ice::Int>(toFollow);
        chunks.push_back(std::move(chunk));
        at += count;
    }
    return chunks;
}

ClipboardData ClipboardChunks::empty()
{
    return ClipboardData{0, Ice::ByteSeq(), 0};
}

bool ClipboardChunks::isEmpty(const ClipboardData& data)
{
    return data.size == 0 && data.bytes.empty() && data.remaining == 0;
}

bool ClipboardChunks::isWellFormed(const ClipboardData& data)
{
    // The sign is tested first, since a negative size cast to size_t would turn into a huge count.
    return data.size >= 0 && data.remaining >= 0 && static_cast<std::size_t>(data.size) == data.bytes.size();
}

} // namespace ZyrClipboard
