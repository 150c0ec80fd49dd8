#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ZyrAudio {

// A receiver of captured audio: blocks of interleaved signed 16-bit
// little-endian PCM (left first in stereo), and word of pauses, the capture
// volume and the capture format. Implementations: the recorder subsystem (the
// capture thread's one listener, fanning out) and one session audio listener
// per enabled microphone session.
class IAudioListener
{
public:
    virtual ~IAudioListener();

    // One captured block; the listener uses it only during the call.
    virtual void sendAudio(const std::vector<std::uint8_t>& block) = 0;
    // No audio follows for now.
    virtual void pauseAudio() = 0;
    // The capture volume, 0.0 to 1.0.
    virtual void setVolume(double volume) = 0;
    // The format of the blocks that follow.
    virtual void setSendAudioFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) = 0;
};

typedef std::shared_ptr<IAudioListener> IAudioListenerPtr;

} // namespace ZyrAudio
