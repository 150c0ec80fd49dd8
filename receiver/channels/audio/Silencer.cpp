/*
 * Measures how far the samples of a captured block spread and counts consecutive quiet blocks to
 * decide whether the block passes, is faded or is withheld. containsSilence drives this: isQuiet
 * gives the verdict and the span, the count picks the outcome, and once the count is full
 * adaptThresholds turns the running average of the spans into thresholds for later blocks. Blocks
 * must come in capture order, because the count, average and thresholds carry over from one call
 * to the next.
 */
#include "Silencer.h"

#include "Logger.h"
#include "PcmSamples.h"

#include <algorithm>

namespace ZyrAudio {

namespace {

// The count stops here, so from then on a new span weighs one tenth in the average, and the
// thresholds are reconsidered on every further quiet 16-bit block.
constexpr std::uint64_t kMaxQuietCount = 10;
// Quiet blocks let through before the stretch is withheld; the last is faded out.
constexpr std::uint64_t kQuietBlocksSent = 4;
constexpr std::size_t kFadeInFrames = 64;
constexpr std::size_t kFadeOutFrames = 128;
constexpr std::int16_t kLowestSilenceThreshold = 48;
constexpr std::int16_t kHighestSignalThreshold = 655;

// The larger minus the smaller sample seen so far of one channel.
struct Range
{
    // 32 bits wide because two 16-bit samples can lie up to 65535 apart.
    std::int32_t lowest;
    std::int32_t highest;
    explicit Range(std::int32_t first) : lowest(first), highest(first) {}
    void take(std::int32_t sample)
    {
        lowest = std::min(lowest, sample);
        highest = std::max(highest, sample);
    }
    std::int32_t span() const { return highest - lowest; }
};

// Fades a block of 16-bit samples (mono, or interleaved pairs for any other
// channel count) over its first or last frames, at most maxFrames of them:
// fading in, frame i of n is scaled by i / n; fading out, the i-th of the last
// n frames by (n - 1 - i) / n. Integer arithmetic, truncating toward zero.
void fade(std::int16_t channels, std::vector<std::uint8_t>& block, std::size_t maxFrames, bool out)
{
    const std::size_t stride = channels == 1 ? 1 : 2;
    const std::size_t frames = block.size() / (2 * stride);
    // A block without a whole frame gives n = 0, so the loop does not run and nothing is divided
    // by zero. Fading out 441 frames over 128 starts at frame 313 with weight 127 of 128.
    const std::size_t n = std::min(maxFrames, frames);
    const std::size_t first = out ? frames - n : 0;
    const std::int64_t divisor = static_cast<std::int64_t>(n);
    std::uint8_t* samples = block.data();
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t weight = out ? divisor - 1 - static_cast<std::int64_t>(i) : static_cast<std::int64_t>(i);
        for (std::size_t c = 0; c < stride; ++c) {
            const std::size_t index = (first + i) * stride + c;
            storeSample(samples, index, static_cast<std::int16_t>(loadSample(samples, index) * weight / divisor));
        }
    }
}

} // namespace

bool Silencer::isQuiet(std::int16_t channels, std::int16_t bitsPerSample, const std::vector<std::uint8_t>& block,
                       std::int32_t tolerance, std::int32_t& span) const
{
    span = 0;
    // 8-bit samples are judged by their distance from the midpoint 128, so tolerance is not used:
    // 126 to 130 is quiet, or 124 to 132 once four quiet blocks are counted. A constant offset
    // outside that band is loud here, while the 16-bit test ignores any constant offset.
    if (bitsPerSample == 8) {
        const int t = m_quietCount >= kQuietBlocksSent ? 4 : 2;
        return std::all_of(block.begin(), block.end(), [t](std::uint8_t b) { return b >= 128 - t && b <= 128 + t; });
    }
    const std::uint8_t* samples = block.data();
    if (channels == 1) {
        const std::size_t count = block.size() / 2;
        // Reading sample 0 relies on containsSilence having turned away blocks shorter than 2
        // bytes.
        Range range(loadSample(samples, 0));
        for (std::size_t i = 1; i < count; ++i) {
            Range next = range;
            next.take(loadSample(samples, i));
            if (next.span() > tolerance)
                return false;
            range = next;
        }
        span = range.span();
        return true;
    }
    const std::size_t frames = block.size() / 4;
    if (frames == 0)
        return true; // one lone sample: nothing spans
    Range left(loadSample(samples, 0));
    Range right(loadSample(samples, 1));
    for (std::size_t i = 1; i < frames; ++i) {
        Range nextLeft = left;
        Range nextRight = right;
        nextLeft.take(loadSample(samples, 2 * i));
        nextRight.take(loadSample(samples, 2 * i + 1));
        if (nextLeft.span() > tolerance || nextRight.span() > tolerance)
            return false;
        left = nextLeft;
        right = nextRight;
    }
    span = std::max(left.span(), right.span());
    return true;
}

bool Silencer::containsSilence(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec,
                               std::vector<std::uint8_t>& block)
{
    if (block.size() < (bitsPerSample == 8 ? 1u : 2u))
        return false;
    const std::int32_t tolerance = m_quietCount > 3 ? m_signalThreshold : m_silenceThreshold;
    std::int32_t span = 0;
    if (!isQuiet(channels, bitsPerSample, block, tolerance, span)) {
        // The last 16-bit block sent was faded to zero, or none was sent yet, so the sound has to
        // rise from zero to avoid a jump.
        if (m_quietCount > 3)
            rampAudioUp(channels, bitsPerSample, samplesPerSec, block);
        m_quietCount = 0;
        m_fresh = false;
        return false;
    }

    if (m_quietCount < kMaxQuietCount)
        ++m_quietCount;
    // At least 1 after the increment, so the division is defined. A count of 1 discards the
    // previous stretch's average; at 3, an average of 100 and a span of 160 give (2 * 100 + 160) /
    // 3 = 120.
    const std::int64_t count = static_cast<std::int64_t>(m_quietCount);
    m_averageSpan = ((count - 1) * m_averageSpan + span) / count;
    if (m_fresh) {
        // Quiet from the start: withheld at once, without a fade.
        m_quietCount = kQuietBlocksSent;
        m_fresh = false;
        return true;
    }
    if (m_quietCount < kQuietBlocksSent)
        return false;
    if (m_quietCount == kQuietBlocksSent) {
        rampAudioDown(channels, bitsPerSample, samplesPerSec, block);
        return false;
    }
    if (m_quietCount == kMaxQuietCount && bitsPerSample == 16)
        adaptThresholds();
    return true;
}

void Silencer::adaptThresholds()
{
    // With a threshold of 512 only averages up to 169 lower it. An average of 100 gives 150 and a
    // signal threshold of 300, and the next fall then needs an average below 50. An average of 20
    // gives 30, which is raised to 48.
    if (m_silenceThreshold <= kLowestSilenceThreshold || m_averageSpan >= m_silenceThreshold / 3)
        return;
    const std::int16_t proposed = static_cast<std::int16_t>(m_averageSpan + (m_averageSpan >> 1));
    m_silenceThreshold = proposed < kLowestSilenceThreshold
                             ? kLowestSilenceThreshold
                             : std::min(proposed, kInitialSilenceThreshold);
    const int doubled = 2 * m_silenceThreshold;
    m_signalThreshold = static_cast<std::int16_t>(doubled <= kHighestSignalThreshold ? doubled
                                                                                     : kHighestSignalThreshold);
    ZLOG_DEBUG("Audio silence threshold: " << m_silenceThreshold << " signal threshold: " << m_signalThreshold);
}

void Silencer::rampAudioUp(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t,
                           std::vector<std::uint8_t>& block)
{
    // fade reads byte pairs as signed samples, which would garble 8-bit data, so such blocks stay
    // unchanged.
    if (bitsPerSample != 8)
        fade(channels, block, kFadeInFrames, false);
}

void Silencer::rampAudioDown(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t,
                             std::vector<std::uint8_t>& block)
{
    if (bitsPerSample != 8)
        fade(channels, block, kFadeOutFrames, true);
}

} // namespace ZyrAudio
