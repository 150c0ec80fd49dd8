#pragma once

#include <cstdint>
#include <vector>

namespace ZyrAudio {

// Decides which captured blocks are quiet enough to withhold from the sender.
// A block is quiet when the peak-to-peak span of its samples stays within a
// threshold (with hysteresis: a higher one once four quiet blocks have passed).
// The first three quiet blocks after sound go out, the fourth faded out, the
// rest are withheld; the first loud block after a withheld stretch is faded in.
// While the microphone stays quiet the threshold falls towards the measured
// background noise (never below 48), and never rises again.
//
// Blocks are interleaved signed 16-bit little-endian PCM (8-bit unsigned blocks
// get the quiet test only, with a span of 0); one channel is mono, any other
// count is taken as interleaved left and right.
// Threads: no lock; one thread at a time (the recorder's capture thread).
// Embedded in its recorder and lives as long as it, across capture restarts.
class Silencer final
{
public:
    // True when block is to be withheld. May fade the block's start or end in
    // place. An empty block is answered false and changes nothing. The rate is
    // not used.
    bool containsSilence(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec,
                         std::vector<std::uint8_t>& block);
    // Fades the block in over its first 64 frames (fewer when it is shorter).
    void rampAudioUp(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec,
                     std::vector<std::uint8_t>& block);
    // Fades the block out over its last 128 frames (fewer when it is shorter);
    // the last frame becomes 0.
    void rampAudioDown(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec,
                       std::vector<std::uint8_t>& block);

private:
    static constexpr std::int16_t kInitialSilenceThreshold = 512;
    static constexpr std::int16_t kInitialSignalThreshold = 655;

    // Whether the block is quiet under tolerance; span receives its span.
    bool isQuiet(std::int16_t channels, std::int16_t bitsPerSample, const std::vector<std::uint8_t>& block,
                 std::int32_t tolerance, std::int32_t& span) const;
    // Lowers the thresholds towards the average span of the quiet stretch.
    void adaptThresholds();

    std::int16_t m_silenceThreshold = kInitialSilenceThreshold;
    std::int16_t m_signalThreshold = kInitialSignalThreshold;
    std::uint64_t m_quietCount = 0;
    std::int64_t m_averageSpan = 0;
    bool m_fresh = true;
};

} // namespace ZyrAudio
