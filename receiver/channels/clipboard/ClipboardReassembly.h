#pragma once

#include "ClipboardChunks.h"

#include <ClipboardSessionIceIntf.h>

#include <string>

namespace ZyrClipboard {

// Follows one clipboard transfer chunk by chunk and checks that the chunks make
// one whole: each record well formed; the first announcing the total (its bytes
// plus those still to follow) within the caps; each further one continuing it
// exactly (its bytes plus those still to follow equal what was still to follow).
// Optionally joins the bytes. A chunk that ends the transfer (complete, empty or
// malformed) makes the next one start a new transfer.
// Not thread-safe: the owner serialises add(); the caps are ClipboardChunks'.
class ClipboardReassembly final
{
public:
    enum Result {
        Incomplete, // more chunks are to follow
        Complete,   // the transfer is whole (takeBytes() hands it out when joining)
        Empty,      // a record without bytes ended the transfer: there is no data
        Malformed   // the chunk breaks the transfer, which is dropped (see error())
    };

    explicit ClipboardReassembly(bool joinBytes, int maxBytes = ClipboardChunks::MaxTransferBytes,
                                 int maxChunks = ClipboardChunks::MaxTransferChunks);

    Result add(const ClipboardData& chunk);

    // Hands out the joined bytes of the last complete transfer.
    Ice::ByteSeq takeBytes();
    // Why the last chunk was malformed.
    const std::string& error() const { return m_error; }
    bool inProgress() const { return m_toFollow > 0; }
    // Forgets a transfer in progress.
    void reset();

private:
    Result start(const ClipboardData& chunk);
    Result proceed(const ClipboardData& chunk);
    Result refuse(const std::string& reason);

    bool m_joinBytes;
    long long m_maxBytes;
    int m_maxChunks;
    long long m_toFollow = 0;
    int m_chunks = 0;
    Ice::ByteSeq m_bytes;
    std::string m_error;
};

} // namespace ZyrClipboard
