/*
 * Keeps the bytes of a message in one malloc block and reads or writes its header fields in place.
 * The field readers test the block size first, so an empty or cut-off message gives 0 instead of a
 * read past its end. GetLength weighs the size the header claims against the real block, and Holds
 * and HoldsInUrb build on that result.
 */
#include "UsbProtocolMsg.h"

#include "Logger.h"
#include "UsbWire.h"

#include <cstdlib>
#include <cstring>
#include <new>

using namespace UsbWire;

UsbProtocolMsg::UsbProtocolMsg(const unsigned char* bytes, std::size_t size)
{
    // Asking for at least one byte lets a null result mean failure, since malloc(0) may itself
    // return null.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        return;
    if (size)
        std::memcpy(block, bytes, size);
    SetMsgData(block, size);
}

UsbProtocolMsg::~UsbProtocolMsg()
{
    std::free(m_data);
}

void UsbProtocolMsg::SetMsgData(void* block, std::size_t blockSize)
{
    m_data = static_cast<unsigned char*>(block);
    // A null block forces size 0, which is what keeps the readers below from following a null
    // pointer.
    m_blockSize = block ? blockSize : 0;
}

UsbProtocolMsg* UsbProtocolMsg::Take()
{
    auto* taken = new UsbProtocolMsg();
    taken->SetMsgData(m_data, m_blockSize);
    taken->m_isoFrames.swap(m_isoFrames);
    SetMsgData(nullptr, 0);
    return taken;
}

unsigned char* UsbProtocolMsg::AllocateBlock(std::size_t size)
{
    void* block = std::calloc(size ? size : 1, 1);
    if (!block)
        throw std::bad_alloc();
    SetMsgData(block, size);
    return m_data;
}

void UsbProtocolMsg::WriteHeader(std::uint32_t size, std::uint32_t type, std::uint32_t sequenceNum)
{
    put32(m_data + MsgSizeAt, size);
    put32(m_data + VersionAt, Version);
    put32(m_data + MsgTypeAt, type);
    put32(m_data + SequenceNumAt, sequenceNum);
}

std::uint32_t UsbProtocolMsg::GetMsgSize() const
{
    return m_blockSize >= MsgSizeAt + 4 ? get32(m_data + MsgSizeAt) : 0;
}

std::uint32_t UsbProtocolMsg::GetMsgType() const
{
    return m_blockSize >= MsgTypeAt + 4 ? get32(m_data + MsgTypeAt) : 0;
}

std::uint32_t UsbProtocolMsg::GetSequenceNum() const
{
    return m_blockSize >= SequenceNumAt + 4 ? get32(m_data + SequenceNumAt) : 0;
}

int UsbProtocolMsg::CheckMsgValid() const
{
    switch (GetMsgType()) {
    case ControlMessage:
    case WdmMessage:
    case UsbMessage:
        return 1;
    default:
        ZLOG_ERROR("int UsbProtocolMsg::CheckMsgValid() - Unknown UsbProtocolMsg");
        return 0;
    }
}

std::size_t UsbProtocolMsg::GetLength() const
{
    const std::size_t size = GetMsgSize();
    // A MsgSize of 500 in a 200-byte block counts as 200; a MsgSize of 100 in it counts as 100.
    return size < m_blockSize ? size : m_blockSize;
}

bool UsbProtocolMsg::Holds(std::uint64_t offset, std::uint64_t length) const
{
    return fits(GetLength(), offset, length);
}

bool UsbProtocolMsg::HoldsInUrb(std::uint64_t urbOffset, std::uint64_t length) const
{
    const std::size_t size = GetLength();
    // The size test must come first: the subtraction is unsigned and would wrap for a message
    // shorter than 20 bytes.
    return size >= UrbAt && fits(size - UrbAt, urbOffset, length);
}
