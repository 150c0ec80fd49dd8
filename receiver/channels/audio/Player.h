#pragma once

#include "IPlayer.h"
#include "Resampler.h"
#include "SampleRing.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace ZyrAudio {

// Plays the sender's audio through a local JACK server: its own client
// "LumoAudio_<pid>-<n>" with the output ports "Left" and "Right", connected to
// "alsa_pcm:playback_1" and "_2" (ports of those names or aliases; a server
// without them disables the player at openStream). Each packet is resampled to
// the server's rate, turned into floats and queued in one ring per channel (a
// mono packet in both); the process callback drains the rings into the ports
// and plays silence where they run dry. A failed set-up after the client exists is retried three times;
// any other failure, and the server going away, disable the player for good,
// after which every operation does nothing. Failures and overruns go to g_logger.
//
// Stream format limits: 1 or 2 channels (0 or 3 at openStream disable the
// player), rates of 8 to 192 kHz (others are refused and logged), 16-bit
// samples (a stereo stream of other widths disables the player at its first
// packet; mono is always read as 16-bit).
//
// Threads: the IPlayer operations one at a time (a mutex of the player's own
// serialises them); process on JACK's real-time thread, without locks or
// allocation; jackRateChange and jackFailure on JACK's other threads, which only
// set atomic values the stream operations pick up. Construction, the stream
// operations and destruction may wait in libjack without a limit: the receiver
// runs them all on a thread of their own (PlayerThread). Destroyed by its last
// holder.
class Player final : public IPlayer
{
public:
    enum Status { Ready = 1, Disabled = 2 };
    enum State { Playing = 1, Open = 2, Inactive = 3, NoClient = 4 };
    enum ErrorCode { INIT_FAILURE = 1, WARNING = 3, FATAL_ERROR = 4 };

    static constexpr std::int32_t kMinRate = 8000;
    static constexpr std::int32_t kMaxRate = 192000;

    // Sets up the JACK client at once; without a server the player is Disabled.
    Player();
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    bool setDevice(AudioDevice device) override;
    void setStreamVolume(double volume) override;
    void openStream(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;
    void startStream() override;
    void appendToStream(const std::vector<std::uint8_t>& data) override;
    void setStreamFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;
    void pauseStream() override;
    // Does nothing: a closed stream keeps playing what it is given.
    void closeStream() override;

    // JACK's callbacks (the plain functions registered with JACK call them).
    int process(std::uint32_t frames);
    // The server's rate changed: the next packet is resampled to it, the filter reset.
    int jackRateChange(std::uint32_t rate);
    // The server went away: Disabled for good (the client is closed on destruction).
    void jackFailure();

private:
    Status statusNow() const { return static_cast<Status>(status.load()); }
    State stateNow() const { return static_cast<State>(state.load()); }

    static constexpr int kRingFrames = 7938;            // samples per ring
    static constexpr std::size_t kWorkFrames = 8196;    // longest packet after resampling
    static constexpr std::size_t kStartPrefill = 1536;  // silence queued by startStream
    static constexpr std::size_t kSilenceBlock = 512;   // a format change keeps 6 blocks queued

    void clientInit();
    void releaseRings();
    void closeClient();
    void errorHandler(ErrorCode code, const char* text);
    void setFormatLocked(std::int16_t streamChannels, std::int16_t bits, std::int32_t samplesPerSec);
    // Connects port to target; a refusal reports failure (FATAL_ERROR).
    bool connectPort(jack_port_t* port, const char* target, const char* failure);
    // Takes up a rate change reported by JACK since the last operation.
    void takePendingRate();
    bool isRateAccepted(std::int32_t samplesPerSec, const char* operation);
    // Queues samples of silence in both rings (what fits).
    void giveJackSilence(std::size_t samples);
    // Channel channel of the resampled packet (every channels-th sample) as
    // floats in workBuffer.
    void convert(std::size_t frames, int channel);
    // Writes frames samples of workBuffer to ring, or what fits in space (in
    // bytes) with the overrun logged.
    void queueChannel(SampleRing& ring, std::size_t frames, std::size_t space);

    static std::atomic<int> streamID;

    jack_client_t* m_client = nullptr;
    jack_port_t* m_leftPort = nullptr;
    jack_port_t* m_rightPort = nullptr;
    std::unique_ptr<float[]> workBuffer;
    std::vector<std::uint8_t> resampled;
    std::unique_ptr<SampleRing> leftRing;
    std::unique_ptr<SampleRing> rightRing;
    int ringFrames = 0;
    std::atomic<int> status{Disabled};
    std::atomic<int> state{NoClient};
    int initRetries = 0;
    char message[128] = {};
    std::uint32_t jackRate = 0;
    std::int32_t inputRate = 0;
    std::int32_t bitsPerSample = 0;
    std::int32_t channels = 0;
    std::uint32_t frameCount = 0;
    Resampler m_resampler;
    std::uint64_t sampleBytes = 0;
    // Serialises the stream operations.
    mutable std::mutex m_mutex;
    std::atomic<std::uint32_t> m_pendingRate{0}; // 0: none
};

} // namespace ZyrAudio
