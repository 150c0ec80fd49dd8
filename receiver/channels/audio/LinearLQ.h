#pragma once

#include "Filter.h"

namespace ZyrAudio {

// Linear interpolation for any ratio of rates. Each packet stands alone: its
// first and last output samples are its first and last input samples times the
// gain. Input channels beyond the output's are mixed into the first output
// channel (gain output channels / input channels), summed before the clamp.
class LinearLQ final : public Filter
{
public:
    using Filter::Filter;
    void resample(std::size_t channel, std::uint8_t* output, std::size_t outputFrames, const std::uint8_t* input,
                  std::size_t inputFrames) override;
};

} // namespace ZyrAudio
