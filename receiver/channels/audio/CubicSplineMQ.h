#pragma once

#include "Filter.h"

namespace ZyrAudio {

// Catmull-Rom interpolation for exactly twice or four times the input rate, in
// integer arithmetic. It runs one input sample behind and carries three samples
// per channel from packet to packet (channel 0 its own, every other channel one
// shared history), so it serves at most two channels, each written into the
// output channel of the same index; the resampler picks it only for such formats.
class CubicSplineMQ final : public Filter
{
public:
    using Filter::Filter;
    // Zeroes the history: the stream starts from silence.
    void reset() override;
    void resample(std::size_t channel, std::uint8_t* output, std::size_t outputFrames, const std::uint8_t* input,
                  std::size_t inputFrames) override;

private:
    std::int64_t m_history[2][3] = {{0, 0, 0}, {0, 0, 0}};
};

} // namespace ZyrAudio
