#pragma once

#include "IAudioListener.h"
#include "Resampler.h"

#include <cstdint>
#include <memory>
#include <mutex>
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
// format is changed under a lock of its own, so a block never sees half a
// change); the IAudioListener operations on the capture thread or, under the
// recorder subsystem's lock, the threads that enable and disable the session;
// closeAudioStream on the thread destroying the session, after the listener has
// left the subsystem. Owned by its session, which it must not outlive; the
// subsystem holds a second handle while the session is enabled.
class SessionAudioListener final : public IAudioListener
{
public:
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

private:
    void setupResampler();
    // Makes the requested format the stream's; true when it differed.
    bool takeRequestedFormat();

    VirtualAudioDeviceSessionIce& m_session;
    bool m_paused = true;
    bool m_streamOpen = false;
    // Three formats: the stream's (announced to the sender), the requested one
    // (asked by the sender) and the capture's, stored as the three channel
    // counts, then the three bit depths, then the three rates.
    std::int16_t m_streamChannels = 2;
    std::int16_t m_requestedChannels = 2;
    std::int16_t m_captureChannels = 2;
    std::int16_t m_streamBitsPerSample = 16;
    std::int16_t m_requestedBitsPerSample = 16;
    std::int16_t m_captureBitsPerSample = 16;
    std::int32_t m_streamSamplesPerSec = 22050;
    std::int32_t m_requestedSamplesPerSec = 22050;
    std::int32_t m_captureSamplesPerSec = 44100;
    // Guards the three requested values, written on the dispatch thread and
    // read on the capture thread.
    std::mutex m_requestedMutex;
    std::vector<std::uint8_t> m_output;
    std::unique_ptr<Resampler> m_resampler;
};

typedef std::shared_ptr<SessionAudioListener> SessionAudioListenerPtr;

} // namespace ZyrAudio
