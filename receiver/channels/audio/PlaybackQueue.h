#pragma once

#include "Resampler.h"
#include "SampleRing.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ZyrAudio {

// The packet path of the JACK player without JACK: each packet of interleaved
// 16-bit PCM is resampled to the output rate, turned into floats and queued in
// one ring per channel (a mono packet in both); the reader drains the rings
// into two output buffers and fills what they lack with silence.
// Threads: the writer operations on the stream operations' thread; drain on
// the real-time reader's, which takes no lock and allocates nothing. Storage is
// made by allocate() and lives until release() or destruction.
class PlaybackQueue final
{
public:
    static constexpr std::size_t kRingFrames = 7938;   // samples per ring
    static constexpr std::size_t kWorkFrames = 8196;   // longest packet after resampling
    static constexpr std::size_t kStartPrefill = 1536; // silence queued by start()
    static constexpr std::size_t kSilenceBlock = 512;  // a format change keeps 6 blocks queued

    // What became of one packet.
    struct PacketResult
    {
        enum Outcome { Queued, TooLong, Overrun } outcome = Queued;
        std::size_t frames = 0;      // frames after resampling
        std::size_t wantedBytes = 0; // frames x 4
        std::size_t spaceBytes = 0;  // room in the fuller ring, in bytes, when it overran
    };

    PlaybackQueue();
    ~PlaybackQueue();
    PlaybackQueue(const PlaybackQueue&) = delete;
    PlaybackQueue& operator=(const PlaybackQueue&) = delete;

    // Makes both rings; false when their storage cannot be had.
    bool allocate();
    void release();
    bool isAllocated() const { return m_left && m_right; }

    // Writer side.
    // The stream's format and the output rate, taken into use at once (new ratio,
    // filter reset); channels other than 1 or 2 leave the previous format.
    void setFormat(int channels, int inputRate, std::uint32_t outputRate);
    // Stores the formats only: they take effect at the next restart of the filter.
    void setFormatQuietly(int channels, int inputRate, std::uint32_t outputRate);
    void restartFilter() { m_resampler.startStream(); }
    void setVolume(double volume) { m_resampler.setVolume(volume); }
    // Empties both rings, restarts the filter and queues kStartPrefill of silence.
    void start();
    // After a format change while playing: tops the queue up with silence to at
    // least six blocks of kSilenceBlock when fewer than six whole blocks are queued.
    void padAfterFormatChange();
    void queueSilence(std::size_t samples);
    // Resamples and queues one packet of channels interleaved channels. A packet
    // longer than kWorkFrames after resampling is refused before it is resampled.
    PacketResult queuePacket(const std::uint8_t* data, std::size_t size, int channels);
    // Samples queued in the left ring.
    std::size_t queued() const;

    // Reader side: frames samples into each buffer, silence where the rings run dry.
    void drain(float* left, float* right, std::size_t frames);

    const Resampler& resampler() const { return m_resampler; }

private:
    // Channel channel of the resampled packet (every channels-th sample) as floats in m_workBuffer.
    void convert(std::size_t frames, int channels, int channel);

    Resampler m_resampler;
    std::vector<std::uint8_t> m_resampled;
    std::unique_ptr<float[]> m_workBuffer;
    std::unique_ptr<SampleRing> m_left;
    std::unique_ptr<SampleRing> m_right;
};

} // namespace ZyrAudio
