#pragma once

#include "CubicSplineMQ.h"
#include "LinearLQ.h"
#include "SampleType.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZyrAudio {

// Converts packets of interleaved 16-bit PCM from an input format (channels,
// type, rate) to an output format, applying a volume and mixing extra input
// channels into the first output channel or copying one input channel to both
// outputs. Exact doubling and quadrupling of the rate use the cubic filter, every
// other ratio the linear one; startStream chooses after each format change.
// Results are sample-exact: the arithmetic's precisions are part of the contract.
//
// Formats it refuses (answering 1 and keeping the previous one): input other
// than 16-bit, 8-bit output, channel counts other than 1 or 2, a rate of 0 or
// above 768 kHz. A volume is held within -kMaxVolume to kMaxVolume, the widest
// gain the filters' integer arithmetic takes without overflow (far past the
// point where every sample clips); not-a-number is refused.
// Threads: no lock; one thread at a time (the owner's). Owned by its user (the
// JACK player's queue, the microphone's listener).
class Resampler final
{
public:
    static constexpr double kMaxVolume = 274877906944.0; // 2^38
    static constexpr std::uint64_t kMaxRate = 768000;

    Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Store a format; 0 on success. They change neither the ratio nor the filter.
    int setInputFormat(std::uint64_t channels, Type type, std::uint64_t rate);
    int setOutputFormat(std::uint64_t channels, Type type, std::uint64_t rate);
    // The gain of the packets resampled from now on (1.0 leaves them as they are).
    int setVolume(double volume);
    // Takes the formats into use: the new ratio, the filter for it, its history cleared.
    void startStream();

    // Frames the output of an input of inputBytes will have: 0 before the first
    // startStream. Callers check it against their own limit before resample.
    std::size_t outputFrames(std::size_t inputBytes) const;
    // Converts one packet into output (resized, reusing its storage). Answers 0,
    // or 1 when output could not take the size needed.
    int resample(const std::uint8_t* input, std::size_t inputBytes, std::vector<std::uint8_t>& output);
    int resample(const std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& output)
    {
        return resample(input.data(), input.size(), output);
    }

private:
    // The filters read the formats and the volume straight from here.
    friend class LinearLQ;
    friend class CubicSplineMQ;

    // One side's format: channels, sample type, rate (Hz) and bytes per frame.
    struct Side
    {
        std::uint64_t channels = 0;
        Type type = Type16Bit;
        std::uint64_t rate = 0;
        std::uint64_t frameBytes = 0;
    };
    static int takeFormat(Side& side, std::uint64_t channels, Type type, std::uint64_t rate);
    // Strided copies of count samples of the byte buffers from and to (strides
    // in samples): 16-bit samples as they are, or turned into floats (x scale).
    static void copyData(const std::uint8_t* from, std::size_t fromStride, std::uint8_t* to, std::size_t toStride,
                         std::size_t count);
    static void copyData(const std::uint8_t* from, std::size_t fromStride, std::uint8_t* to, std::size_t toStride,
                         std::size_t count, float scale);

    Side m_input;
    Side m_output;
    Filter* m_filter = nullptr;
    LinearLQ m_linear;
    CubicSplineMQ m_cubic;
    float m_ratio = 0.0f;
    float m_volume = 1.0f;
};

} // namespace ZyrAudio
