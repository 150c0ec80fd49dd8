#include "Resampler.h"

#include "PcmSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace ZyrAudio {

Resampler::Resampler() : m_linear(*this), m_cubic(*this) {}

int Resampler::takeFormat(Side& side, std::uint64_t channels, Type type, std::uint64_t rate)
{
    if ((channels != 1 && channels != 2) || rate == 0 || rate > kMaxRate || type < Type8Bit || type > TypeFloat)
        return 1;
    side.channels = channels;
    side.type = type;
    side.rate = rate;
    side.frameBytes = channels * TypeSize[type];
    return 0;
}

int Resampler::setInputFormat(std::uint64_t channels, Type type, std::uint64_t rate)
{
    // Input samples are always read as 16-bit.
    return type == Type16Bit ? takeFormat(m_input, channels, type, rate) : 1;
}

int Resampler::setOutputFormat(std::uint64_t channels, Type type, std::uint64_t rate)
{
    return type == Type8Bit ? 1 : takeFormat(m_output, channels, type, rate);
}

int Resampler::setVolume(double volume)
{
    if (std::isnan(volume))
        return 1;
    m_volume = static_cast<float>(std::min(std::max(volume, -kMaxVolume), kMaxVolume));
    return 0;
}

void Resampler::startStream()
{
    m_ratio = m_input.rate == 0 ? 0.0f
                               : static_cast<float>(m_output.rate) / static_cast<float>(m_input.rate);
    // The cubic filter writes each input channel into the output channel of the
    // same index, so it needs as many output channels as input channels.
    const bool cubic = (m_ratio == 2.0f || m_ratio == 4.0f) && m_output.channels >= m_input.channels;
    m_filter = cubic ? static_cast<Filter*>(&m_cubic) : static_cast<Filter*>(&m_linear);
    m_filter->reset();
}

std::size_t Resampler::outputFrames(std::size_t inputBytes) const
{
    if (m_input.frameBytes == 0)
        return 0;
    const std::size_t frames = inputBytes / m_input.frameBytes;
    return static_cast<std::size_t>(static_cast<double>(static_cast<float>(frames) * m_ratio) + 0.5);
}

int Resampler::resample(const std::uint8_t* input, std::size_t inputBytes, std::vector<std::uint8_t>& output)
{
    const std::size_t inputFrames = m_input.frameBytes == 0 ? 0 : inputBytes / m_input.frameBytes;
    const std::size_t frames = outputFrames(inputBytes);
    const std::size_t needed = frames * m_output.frameBytes;
    try {
        output.resize(needed);
    } catch (const std::bad_alloc&) {
        return 1;
    } catch (const std::length_error&) {
        return 1;
    }
    std::fill(output.begin(), output.end(), std::uint8_t(0));
    if (!m_filter || frames == 0)
        return 0;
    for (std::size_t c = 0; c < m_input.channels; ++c)
        m_filter->resample(c, output.data(), frames, input, inputFrames);
    // One input channel is heard on both sides: each frame's first sample into its second.
    if (m_input.channels == 1 && m_output.channels == 2)
        copyData(output.data(), 2, output.data() + 2, 2, frames);
    if (m_output.type == TypeFloat)
        copyData(output.data(), 1, output.data(), 1, frames * m_output.channels, kSampleToFloat);
    return 0;
}

void Resampler::copyData(const std::uint8_t* from, std::size_t fromStride, std::uint8_t* to, std::size_t toStride,
                         std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        storeSample(to, i * toStride, loadSample(from, i * fromStride));
}

void Resampler::copyData(const std::uint8_t* from, std::size_t fromStride, std::uint8_t* to, std::size_t toStride,
                         std::size_t count, float scale)
{
    // A float takes the room of two samples: in one buffer the last goes first,
    // so that no sample is overwritten before it is read.
    for (std::size_t i = count; i-- > 0;) {
        const float value = static_cast<float>(loadSample(from, i * fromStride)) * scale;
        std::memcpy(to + 4 * i * toStride, &value, sizeof value);
    }
}

} // namespace ZyrAudio
