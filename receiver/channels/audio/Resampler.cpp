#include "Resampler.h"

#include "PcmSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace ZyrAudio {

namespace {

// Every second sample of a stereo frame into the first of the same frame: one
// input channel heard on both sides.
void copyFirstToSecond(std::uint8_t* samples, std::size_t frames)
{
    for (std::size_t i = 0; i < frames; ++i)
        storeSample(samples, 2 * i + 1, loadSample(samples, 2 * i));
}

// count 16-bit samples at the start of buffer into floats filling it, from the
// last to the first so that no sample is overwritten before it is read.
void widenToFloat(std::uint8_t* buffer, std::size_t count)
{
    for (std::size_t i = count; i-- > 0;) {
        const float value = static_cast<float>(loadSample(buffer, i)) * kSampleToFloat;
        std::memcpy(buffer + 4 * i, &value, sizeof value);
    }
}

} // namespace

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
    if (m_input.channels == 1 && m_output.channels == 2)
        copyFirstToSecond(output.data(), frames);
    if (m_output.type == TypeFloat)
        widenToFloat(output.data(), frames * m_output.channels);
    return 0;
}

} // namespace ZyrAudio
