/*
 * Validates a chunked transfer by tracking one number, the bytes still to follow. While it is
 * above zero, add() takes a chunk as a continuation, otherwise as the first of a new transfer,
 * which must also fit the byte cap. Accepted chunks of both kinds are counted, and joined when
 * asked, in proceed().
 */
#include "ClipboardReassembly.h"

namespace ZyrClipboard {

ClipboardReassembly::ClipboardReassembly(bool joinBytes, int maxBytes, int maxChunks)
    : m_joinBytes(joinBytes), m_maxBytes(maxBytes), m_maxChunks(maxChunks)
{
}

ClipboardReassembly::Result ClipboardReassembly::add(const ClipboardData& chunk)
{
    m_error.clear();
    if (!ClipboardChunks::isWellFormed(chunk))
        return refuse("size " + std::to_string(chunk.size) + " with " + std::to_string(chunk.bytes.size()) +
                      " bytes and " + std::to_string(chunk.remaining) + " to follow");
    return inProgress() ? proceed(chunk) : start(chunk);
}

ClipboardReassembly::Result ClipboardReassembly::start(const ClipboardData& chunk)
{
    // A completed transfer leaves its chunk count behind, and its bytes if nobody took them, so
    // both are cleared here.
    m_bytes.clear();
    m_chunks = 0;
    if (chunk.size == 0) {
        if (chunk.remaining == 0)
            return Empty;
        return refuse("a first chunk without bytes and " + std::to_string(chunk.remaining) + " to follow");
    }
    // Widened before adding, because the sum could overflow an int.
    const long long total = static_cast<long long>(chunk.size) + chunk.remaining;
    if (total > m_maxBytes)
        return refuse("a transfer of " + std::to_string(total) + " bytes, over the limit of " +
                      std::to_string(m_maxBytes));
    return proceed(chunk);
}

ClipboardReassembly::Result ClipboardReassembly::proceed(const ClipboardData& chunk)
{
    if (chunk.size == 0) {
        if (chunk.remaining != 0)
            return refuse("a chunk without bytes and " + std::to_string(chunk.remaining) + " to follow");
        reset();
        return Empty;
    }
    // A first chunk arrives with m_toFollow at 0 and skips this check. After 4 bytes with 6 to
    // follow, a chunk of 4 bytes must announce 2.
    if (m_toFollow > 0 && static_cast<long long>(chunk.size) + chunk.remaining != m_toFollow)
        return refuse("a chunk of " + std::to_string(chunk.size) + " bytes and " + std::to_string(chunk.remaining) +
                      " to follow where " + std::to_string(m_toFollow) + " were to follow");
    if (++m_chunks > m_maxChunks)
        return refuse("more than " + std::to_string(m_maxChunks) + " chunks");
    if (m_joinBytes)
        m_bytes.insert(m_bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
    m_toFollow = chunk.remaining;
    return m_toFollow == 0 ? Complete : Incomplete;
}

ClipboardReassembly::Result ClipboardReassembly::refuse(const std::string& reason)
{
    reset();
    m_error = reason;
    return Malformed;
}

Ice::ByteSeq ClipboardReassembly::takeBytes()
{
    // Swapping leaves m_bytes empty, so a second call returns nothing.
    Ice::ByteSeq bytes;
    bytes.swap(m_bytes);
    return bytes;
}

void ClipboardReassembly::reset()
{
    m_toFollow = 0;
    m_chunks = 0;
    m_bytes.clear();
}

} // namespace ZyrClipboard
