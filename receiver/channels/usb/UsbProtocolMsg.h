#pragma once

#include "DriverAbi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One USB protocol message held as one block from the C allocator (malloc and
// free), header first; the message frees the block it holds when destroyed. The
// header's MsgSize says how many bytes of the block are the message; a message
// from the sender is read only within both MsgSize and the block (Holds).
// Ownership: exactly one holder at a time. A holder that keeps the block takes
// it out with SetMsgData(nullptr, 0) or Take.
// Threads: one thread at a time.
class UsbProtocolMsg
{
public:
    UsbProtocolMsg() = default;
    // Copies size bytes. When the copy cannot be allocated the message holds no block.
    UsbProtocolMsg(const unsigned char* bytes, std::size_t size);
    virtual ~UsbProtocolMsg();
    UsbProtocolMsg(const UsbProtocolMsg&) = delete;
    UsbProtocolMsg& operator=(const UsbProtocolMsg&) = delete;

    unsigned char* GetMsgData() const { return m_data; }
    // The number of bytes in the block.
    std::size_t GetBlockSize() const { return m_blockSize; }
    // Adopts block (from malloc, blockSize bytes) without freeing the one held before.
    void SetMsgData(void* block, std::size_t blockSize);
    // A new message that holds this message's block; this one then holds none.
    UsbProtocolMsg* Take();

    // Header fields; 0 when the block is too short for the field.
    std::uint32_t GetMsgSize() const;
    std::uint32_t GetMsgType() const;
    std::uint32_t GetSequenceNum() const;
    // 1 for the message types 2, 3 and 4; otherwise 0 and an ERROR line.
    int CheckMsgValid() const;

    // The number of bytes that count as the message: MsgSize, cut to the block.
    std::size_t GetLength() const;
    // True when [offset, offset + length) lies within GetLength().
    bool Holds(std::uint64_t offset, std::uint64_t length) const;
    // The same for an offset counted from the URB of a WDM message (offset 20).
    bool HoldsInUrb(std::uint64_t urbOffset, std::uint64_t length) const;

    // The driver's packet array of a queued isochronous transfer, kept with the
    // request until its reply is built.
    std::vector<UsbDriverIsoFrame>& IsoFrames() { return m_isoFrames; }

protected:
    // Replaces the block by a new zero-filled one of size bytes (throws
    // std::bad_alloc), without freeing the one held before.
    unsigned char* AllocateBlock(std::size_t size);
    // Writes the common header of the held block: MsgSize, version 1, type, sequence number.
    void WriteHeader(std::uint32_t size, std::uint32_t type, std::uint32_t sequenceNum);

private:
    unsigned char* m_data = nullptr;
    std::size_t m_blockSize = 0;
    std::vector<UsbDriverIsoFrame> m_isoFrames;
};
