#pragma once

#include <cstddef>
#include <cstdint>

namespace ZyrAudio {

class Resampler;

// One interpolation filter of the resampler: turns one channel of a packet of
// interleaved 16-bit samples into the output rate. Filters keep no formats of
// their own; they read the channel counts and the volume from their resampler.
// Called on the resampler's owner's thread only.
class Filter
{
public:
    explicit Filter(const Resampler& resampler) : m_resampler(resampler) {}
    virtual ~Filter() = default;
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // Forgets what the previous packet left behind. The base keeps nothing.
    virtual void reset() {}
    // Input channel channel of inputFrames interleaved frames at input, into
    // outputFrames interleaved frames at output (the resampler has zeroed it).
    // Buffers hold 16-bit little-endian samples (PcmSamples.h).
    virtual void resample(std::size_t channel, std::uint8_t* output, std::size_t outputFrames,
                          const std::uint8_t* input, std::size_t inputFrames) = 0;

protected:
    const Resampler& m_resampler;
};

} // namespace ZyrAudio
