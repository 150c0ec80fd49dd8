#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace FakeUsb {

// The outside program that announces devices to the receiver: writes one
// 268-byte request (type 0 arrived, 2 removed) to the hot-plug socket. False
// when the socket cannot be reached or written.
bool announce(std::int32_t type, const std::string& devicePath, const std::string& socketPath);
// Writes raw bytes to the socket in pieces of at most piece bytes, pausing
// pauseMs between them, then closes the connection.
bool announceBytes(const void* bytes, std::size_t size, const std::string& socketPath, std::size_t piece = 0,
                   int pauseMs = 0);

} // namespace FakeUsb
