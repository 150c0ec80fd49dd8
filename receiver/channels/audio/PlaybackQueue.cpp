/*
 * Carries packets from the writer to the reader through a pair of rings that are kept in step:
 * whatever is written to or taken from one is matched in the other. allocate() comes first;
 * without both rings, packets and silence are ignored and drain gives silence. A format is set
 * next, start() clears old samples and queues a cushion, then queuePacket and drain work from the
 * two ends.
 */
#include "PlaybackQueue.h"

#include "PcmSamples.h"

#include <algorithm>

namespace ZyrAudio {

PlaybackQueue::PlaybackQueue() : m_workBuffer(new float[kWorkFrames]()) {}

PlaybackQueue::~PlaybackQueue() = default;

bool PlaybackQueue::allocate()
{
    m_left = SampleRing::create(kRingFrames);
    m_right = SampleRing::create(kRingFrames);
    if (isAllocated())
        return true;
    // Both rings or none: a lone ring is dropped again, so a failed call leaves nothing half made.
    release();
    return false;
}

void PlaybackQueue::release()
{
    m_left.reset();
    m_right.reset();
}

void PlaybackQueue::setFormatQuietly(int channels, int inputRate, std::uint32_t outputRate)
{
    // Also keeps negative values from turning huge in the unsigned casts below. A count above 2 is
    // stored here and turned away by queuePacket.
    if (channels < 1 || inputRate < 1)
        return;
    const std::uint64_t count = static_cast<std::uint64_t>(channels);
    m_resampler.setInputFormat(count, Type16Bit, static_cast<std::uint64_t>(inputRate));
    m_resampler.setOutputFormat(count, Type16Bit, outputRate);
}

void PlaybackQueue::setFormat(int channels, int inputRate, std::uint32_t outputRate)
{
    setFormatQuietly(channels, inputRate, outputRate);
    m_resampler.startStream();
}

void PlaybackQueue::start()
{
    if (!isAllocated())
        return;
    m_left->discardQueued();
    m_right->discardQueued();
    m_resampler.startStream();
    queueSilence(kStartPrefill);
}

void PlaybackQueue::padAfterFormatChange()
{
    // Only whole blocks count: 1300 queued samples are 2 blocks, so 4 x 512 = 2048 are added and
    // 3348 are queued.
    const std::size_t blocks = queued() / kSilenceBlock;
    if (blocks <= 5)
        queueSilence((6 - blocks) * kSilenceBlock);
}

void PlaybackQueue::queueSilence(std::size_t samples)
{
    if (!isAllocated())
        return;
    samples = std::min(samples, kWorkFrames);
    std::fill(m_workBuffer.get(), m_workBuffer.get() + samples, 0.0f);
    m_left->write(m_workBuffer.get(), samples);
    m_right->write(m_workBuffer.get(), samples);
}

std::size_t PlaybackQueue::queued() const
{
    return m_left ? m_left->queued() : 0;
}

// Frames lie interleaved, so in stereo, channel 1 of frame 3 is sample 3 x 2 + 1 = 7.
void PlaybackQueue::convert(std::size_t frames, int channels, int channel)
{
    const std::uint8_t* samples = m_resampled.data();
    const std::size_t stride = static_cast<std::size_t>(channels);
    float* out = m_workBuffer.get();
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(loadSample(samples, i * stride + static_cast<std::size_t>(channel))) *
                 kSampleToFloat;
}

PlaybackQueue::PacketResult PlaybackQueue::queuePacket(const std::uint8_t* data, std::size_t size, int channels)
{
    PacketResult result;
    if (!isAllocated() || (channels != 1 && channels != 2))
        return result;
    // Sized before resampling: an absurd ratio or packet never reaches an allocation.
    result.frames = m_resampler.outputFrames(size);
    result.wantedBytes = result.frames * sizeof(float);
    if (result.frames > kWorkFrames) {
        result.outcome = PacketResult::TooLong;
        return result;
    }
    m_resampler.resample(data, size, m_resampled);
    // Two bytes per sample: 4000 resampled bytes in stereo are 1000 frames. The smaller count
    // keeps convert within what the resampler really delivered.
    const std::size_t frames = std::min(result.frames, m_resampled.size() / (2 * static_cast<std::size_t>(channels)));
    const std::size_t space = std::min(m_left->writable(), m_right->writable());
    const std::size_t taken = std::min(frames, space);
    if (taken < result.frames) {
        result.outcome = PacketResult::Overrun;
        result.spaceBytes = space * sizeof(float);
    }
    convert(frames, channels, 0);
    // The left samples must be queued before the second convert overwrites the shared work buffer;
    // for mono they are still there and go to the right ring too.
    m_left->write(m_workBuffer.get(), taken);
    if (channels == 2)
        convert(frames, channels, 1);
    m_right->write(m_workBuffer.get(), taken);
    return result;
}

void PlaybackQueue::drain(float* left, float* right, std::size_t frames)
{
    std::size_t leftTaken = 0;
    std::size_t rightTaken = 0;
    if (isAllocated()) {
        // Taking the same count from both keeps left and right aligned.
        const std::size_t n = std::min(frames, std::min(m_left->queued(), m_right->queued()));
        leftTaken = m_left->read(left, n);
        rightTaken = m_right->read(right, n);
    }
    std::fill(left + leftTaken, left + frames, 0.0f);
    std::fill(right + rightTaken, right + frames, 0.0f);
}

} // namespace ZyrAudio
