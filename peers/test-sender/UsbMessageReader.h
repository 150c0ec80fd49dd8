#pragma once

#include <Ice/BuiltinSequences.h>

#include <cstdint>
#include <string>

namespace TestPeer {

// One hot-plug notice of the receiver: a device arrived (event 1) or was
// removed (event 2), in the plain form (54 bytes) or the extended one (38
// bytes, with the device's flag bits 0 and 1).
struct UsbNotice
{
    std::uint32_t event = 0;
    std::uint32_t devnum = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    bool extended = false;
    std::uint8_t flags = 0;
};

// What the sender reads of the receiver's USB protocol messages, the way a
// sender does: each header field little-endian at its fixed offset, every
// read checked against the bytes received. Plain functions over the bytes.
namespace UsbMessageReader {

// True, with notice filled, for a whole connect or connect-ex control message.
bool readNotice(const Ice::ByteSeq& message, UsbNotice& notice);
// True, with sequence set, for a WDM message (a reply to a request).
bool readReply(const Ice::ByteSeq& message, std::uint32_t& sequence);
// The sequence number of a message the sender sends; 0 without a header.
std::uint32_t sequenceOf(const Ice::ByteSeq& message);
// One line for the call log: "arrived 3 046d:c52b", "removed 3 046d:c52b
// flags 3", "reply 101", "type 4", or "malformed" for fewer bytes than a header
// or a size field that disagrees with them.
std::string describe(const Ice::ByteSeq& message);

} // namespace UsbMessageReader

} // namespace TestPeer
