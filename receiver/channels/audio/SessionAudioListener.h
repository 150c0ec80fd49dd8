#pragma once

#include "IAudioListener.h"
#include "Resampler.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace ZyrAudio {

class VirtualAudioDeviceSessionIce;

// The audio listener of one microphone session: converts captured blocks to
// the format the session's sender asked for and drives the session's stream
// calls. The sender sees openStream, pauseStream, startStream, appendToStream
// for the first block (a setStreamFormat first when it asked for a format other
// than 2 channels, 16 bits, 22050 Hz), one appendToStream per block after that,
// startStream again after each pause, and a setStreamFormat before the next
// block after each change of the format it asks for.
//
// Formats: only 16-bit conversions are made; an 8-bit request or capture is
// logged and the previous conversion kept. Every request is announced to the
// sender; one the resampler refuses (channels other than 1 or 2, a rate of 0
// or past its limit) keeps the previous conversion.
//
// Threads: setRecorderFormat on the session's dispatch thread (the requested
// format is one atomic value, so a block never sees half a change); the
// IAudioListener operations on the capture thread or, under the recorder
// subsystem's lock, the threads that enable and disable the session;
// closeAudioStream on the thread destroying the session, after the listener has
// left the subsystem. Owned by its session, which it must not outlive; the
// subsystem holds a second handle while the session is enabled.
class SessionAudioListener final : public IAudioListener
{
public:
    // One side of the conversion: channels, bits per sample, samples per second.
    struct Format
    {
        std::int16_t channels;
        std::int16_t bitsPerSample;
        std::int32_t samplesPerSec;
        bool operator==(const Format& other) const
        {
            return channels == other.channels && bitsPerSample == other.bitsPerSample &&
                   samplesPerSec == other.samplesPerSec;
        }
        bool operator!=(const Format& other) const { return !(*this == other); }
    };
    static constexpr Format kInitialStreamFormat{2, 16, 22050};
    static constexpr Format kInitialCaptureFormat{2, 16, 44100};

    explicit SessionAudioListener(VirtualAudioDeviceSessionIce& session);
    ~SessionAudioListener() override;
    SessionAudioListener(const SessionAudioListener&) = delete;
    SessionAudioListener& operator=(const SessionAudioListener&) = delete;

    void sendAudio(const std::vector<std::uint8_t>& block) override;
    void pauseAudio() override;
    void setVolume(double volume) override;
    void setSendAudioFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;

    // The format the sender wants from the next block on.
    void setRecorderFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec);
    // Closes the stream at the sender (the session is going).
    void closeAudioStream();

    Format streamFormat() const { return m_stream; }
    Format requestedFormat() const { return m_requested.load(); }

private:
    void setupResampler();

    VirtualAudioDeviceSessionIce& m_session;
    bool m_paused = true;
    bool m_streamOpen = false;
    Format m_stream = kInitialStreamFormat;
    std::atomic<Format> m_requested{kInitialStreamFormat};
    Format m_capture = kInitialCaptureFormat;
    std::vector<std::uint8_t> m_output;
    std::unique_ptr<Resampler> m_resampler;
};

typedef std::shared_ptr<SessionAudioListener> SessionAudioListenerPtr;

} // namespace ZyrAudio
