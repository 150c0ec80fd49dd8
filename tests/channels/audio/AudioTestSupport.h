#pragma once

#include <gtest/gtest.h>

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

// Whether a card heard what was sent, silence aside: the same samples in the
// same order. Where the server reported xruns, a late cycle's samples may be
// missing here and there; the rest must still arrive in order, nine tenths of
// them at least.
testing::AssertionResult heardAsSent(const std::vector<float>& recorded, const std::vector<float>& sent,
                                     unsigned xruns);

} // namespace AudioTest
