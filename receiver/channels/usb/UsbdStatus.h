#pragma once

#include <cstdint>

// The USBD status values that WDM replies and isochronous packets carry
// (written as 8-byte fields, upper four bytes zero).
namespace UsbdStatus {
constexpr std::uint64_t Success = 0x00000000u;
constexpr std::uint64_t Error = 0x80000000u;
constexpr std::uint64_t StallPid = 0xC0000004u;
constexpr std::uint64_t DevNotResponding = 0xC0000005u;
constexpr std::uint64_t InvalidParameter = 0x80000300u;
constexpr std::uint64_t IsochRequestFailed = 0xC0000B00u;
} // namespace UsbdStatus
