#pragma once

#include <ClipboardSessionIceIntf.h>

#include <vector>

namespace ZyrClipboard {

// The limits of clipboard transfers and the rule that cuts data into chunks.
// Plain functions over the wire record; any thread.
class ClipboardChunks final
{
public:
    // The largest chunk either side sends: 256 KiB.
    static constexpr int ChunkSize = 262144;
    // The most one transfer may carry: 16 MiB of text. Every byte is held several
    // times on its way (the record, the joined bytes, the text in UTF-16, the X
    // selection), so this bounds what a sender can make the receiver hold, while
    // leaving room for any text a user copies.
    static constexpr int MaxTransferBytes = 16 * 1024 * 1024;
    // The most chunks one transfer may take: a sender cutting its data into tiny
    // pieces cannot keep a pull going for long.
    static constexpr int MaxTransferChunks = 4096;

    // data as the chunks that carry it: unchanged when it holds at most chunkSize
    // bytes (also when it is empty); otherwise chunks of chunkSize bytes (the last
    // shorter), each telling how many bytes still follow it, so the last carries
    // data's own remaining. data's size must equal its bytes (isWellFormed).
    static std::vector<ClipboardData> split(const ClipboardData& data, int chunkSize = ChunkSize);

    // The record without data: size 0, no bytes, remaining 0.
    static ClipboardData empty();
    static bool isEmpty(const ClipboardData& data);
    // size and remaining are not negative and size counts the bytes carried.
    static bool isWellFormed(const ClipboardData& data);
};

} // namespace ZyrClipboard
