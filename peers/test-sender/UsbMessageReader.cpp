/*
 * Decodes USB protocol messages held in byte sequences, keeping no state between calls.
 * readNotice() and readReply() first check through whole() that the size field matches the bytes
 * received, then test the type and only then write their output, so a false result leaves the
 * output as it was. describe() tries both in turn to build its log text.
 */
#include "UsbMessageReader.h"

#include <cstdio>

namespace TestPeer {
namespace UsbMessageReader {

namespace {

// The header of every message and the fields of the two notices.
constexpr std::size_t HeaderBytes = 16;
constexpr std::size_t SizeField = 0;
constexpr std::size_t TypeField = 8;
constexpr std::size_t SequenceField = 12;
constexpr std::size_t CodeField = 18;
constexpr std::size_t EventField = 22;
constexpr std::size_t DeviceField = 26;
constexpr std::size_t VendorField = 30;
constexpr std::size_t ProductField = 32;
constexpr std::size_t FlagsField = 34;
constexpr std::uint32_t ControlType = 2;
constexpr std::uint32_t WdmType = 3;
constexpr std::uint32_t ConnectCode = 1;
constexpr std::uint32_t ConnectExCode = 4;
constexpr std::size_t ConnectBytes = 54;
constexpr std::size_t ConnectExBytes = 38;

// Builds the value byte by byte, so host byte order and unaligned offsets do not matter: 6d 04 at
// VendorField gives 0x046d. There is no bounds check; the caller must know that at + width bytes
// exist, with width at most 4.
std::uint32_t field(const Ice::ByteSeq& bytes, std::size_t at, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= std::uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

// A header whose size field says how many bytes arrived.
bool whole(const Ice::ByteSeq& message)
{
    return message.size() >= HeaderBytes && field(message, SizeField, 4) == message.size();
}

} // namespace

bool readNotice(const Ice::ByteSeq& message, UsbNotice& notice)
{
    // whole() guarantees just the 16 header bytes; the size test here covers the fields up to the
    // flags byte at offset 34.
    if (!whole(message) || field(message, TypeField, 4) != ControlType || message.size() < FlagsField + 1)
        return false;
    const std::uint32_t code = field(message, CodeField, 4);
    // Each code is accepted with its own exact length: code 1 with 54 bytes, code 4 with 38.
    if (!(code == ConnectCode && message.size() == ConnectBytes) &&
        !(code == ConnectExCode && message.size() == ConnectExBytes))
        return false;
    notice.event = field(message, EventField, 4);
    notice.devnum = field(message, DeviceField, 4);
    notice.vendor = static_cast<std::uint16_t>(field(message, VendorField, 2));
    notice.product = static_cast<std::uint16_t>(field(message, ProductField, 2));
    notice.extended = code == ConnectExCode;
    notice.flags = notice.extended ? message[FlagsField] : 0;
    return true;
}

bool readReply(const Ice::ByteSeq& message, std::uint32_t& sequence)
{
    if (!whole(message) || field(message, TypeField, 4) != WdmType)
        return false;
    sequence = field(message, SequenceField, 4);
    return true;
}

std::uint32_t sequenceOf(const Ice::ByteSeq& message)
{
    // Unlike readReply(), this checks neither the type nor the size field.
    return message.size() >= HeaderBytes ? field(message, SequenceField, 4) : 0;
}

std::string describe(const Ice::ByteSeq& message)
{
    if (!whole(message))
        return "malformed";
    UsbNotice notice;
    std::uint32_t sequence = 0;
    char text[64];
    if (readNotice(message, notice)) {
        const std::string kind = notice.event == 1   ? "arrived"
                                 : notice.event == 2 ? "removed"
                                                     : "event " + std::to_string(notice.event);
        // Takes at most 21 characters: ten digits, two four-digit hex numbers and three
        // separators.
        std::snprintf(text, sizeof text, " %u %04x:%04x", notice.devnum, notice.vendor, notice.product);
        const std::string line = kind + text;
        return notice.extended ? line + " flags " + std::to_string(notice.flags) : line;
    }
    if (readReply(message, sequence))
        return "reply " + std::to_string(sequence);
    return "type " + std::to_string(field(message, TypeField, 4));
}

} // namespace UsbMessageReader
} // namespace TestPeer
