#pragma once

#include <cstddef>
#include <cstdint>

namespace ZyrAudio {

// Reading and writing one signed 16-bit little-endian sample of a byte buffer,
// whatever the buffer's alignment; sample index counts samples, not bytes.
inline std::int16_t loadSample(const std::uint8_t* bytes, std::size_t index)
{
    const std::uint8_t* p = bytes + 2 * index;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

inline void storeSample(std::uint8_t* bytes, std::size_t index, std::int16_t value)
{
    const std::uint16_t raw = static_cast<std::uint16_t>(value);
    std::uint8_t* p = bytes + 2 * index;
    p[0] = static_cast<std::uint8_t>(raw & 0xff);
    p[1] = static_cast<std::uint8_t>(raw >> 8);
}

// A value clamped to the symmetric 16-bit range the audio path uses, so that
// -32768 becomes -32767.
inline std::int16_t clampSample(std::int64_t value)
{
    if (value > 32767)
        return 32767;
    if (value < -32767)
        return -32767;
    return static_cast<std::int16_t>(value);
}

// One 16-bit sample as a float of the range -1.0 to just under 1.0.
constexpr float kSampleToFloat = 3.0517578125e-05f; // 2^-15

} // namespace ZyrAudio
