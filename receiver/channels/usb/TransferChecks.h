#pragma once

#include "DriverAbi.h"
#include "UsbProtocolMsg.h"

#include <cstdint>
#include <vector>

// The checks a bulk, interrupt or isochronous request from the sender passes
// before it is queued, and the isochronous packet array built from it. Every
// offset and length the sender chose must lie within its message, and a
// transfer moves at most MaxTransferLength bytes.
namespace TransferChecks {

// The most bytes one transfer (or one control-type request) may move: a reply
// carrying them still fits one remote call.
constexpr std::uint32_t MaxTransferLength = 1024 * 1024;

// True when the request's URB, its OUT data and its isochronous packets lie
// within the message and its length is at most MaxTransferLength.
bool transferValid(const UsbProtocolMsg& request);

// Fills frames from the request's packets for a transfer of length bytes: the
// packet offsets as sent, each length as sent or, when 0, up to the next
// packet (the last: what is left of the transfer). False when a packet would
// reach past the transfer or the packets past the message.
bool buildIsoFrames(const UsbProtocolMsg& request, std::uint32_t length, std::vector<UsbDriverIsoFrame>& frames);

// The packet count of an isochronous request (low four bytes, signed).
std::int32_t isoPacketCount(const UsbProtocolMsg& request);

} // namespace TransferChecks
