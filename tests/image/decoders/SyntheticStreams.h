#pragma once

#include <cstdint>
#include <vector>

namespace DecoderTests {

// Valid synthetic update streams for both codecs, from a seed: every block
// kind of the codec appears (NC: skipped, palette of several sizes with new
// and cached colours, transform blocks; Vorta: activity map, inactive,
// subdivided and widened blocks, single-, two-, three- and multi-colour
// blocks and tiles, transform blocks in all tile modes). For tests, fuzz
// seeds and benchmarks.
std::vector<uint8_t> syntheticNcPayload(int width, int height, uint32_t seed);
// mode 1 codes an activity map; 2 and 3 make every tile active.
std::vector<uint8_t> syntheticVortaStream(int width, int height, uint32_t seed, uint32_t mode = 1);

} // namespace DecoderTests
