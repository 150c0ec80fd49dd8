#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace AudioTest {

// Polls cond every 10 ms until it holds or timeout passes (generous: the
// machine may be loaded).
bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Interleaved signed 16-bit little-endian PCM of the given samples.
std::vector<std::uint8_t> pcm(const std::vector<int>& samples);
// frames frames of one value on every one of channels channels.
std::vector<std::uint8_t> constantPcm(std::size_t frames, int channels, int value);

// The samples that are not silence, in order: what a listener hears of a
// stream whose own samples are never zero, whatever gaps the rings left.
std::vector<float> heard(const std::vector<float>& samples);

} // namespace AudioTest
