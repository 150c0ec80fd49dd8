#pragma once

#include "AudioDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZyrAudio {

// An audio output that plays the stream a sender sends: open with a format,
// start, append packets of interleaved signed 16-bit little-endian PCM, change
// the format, pause, close, set the volume. Operations never throw.
// Threads: one caller at a time (the player's own thread, PlayerThread).
// Ownership: shared handles; the JACK player's last one is its thread's.
class IPlayer
{
public:
    virtual ~IPlayer();

    // True only for a device the player can play on.
    virtual bool setDevice(AudioDevice device) = 0;
    // A gain for the packets from now on; 1.0 leaves them unchanged.
    virtual void setStreamVolume(double volume) = 0;
    virtual void openStream(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) = 0;
    virtual void startStream() = 0;
    virtual void appendToStream(const std::vector<std::uint8_t>& data) = 0;
    virtual void setStreamFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) = 0;
    virtual void pauseStream() = 0;
    virtual void closeStream() = 0;
};

typedef std::shared_ptr<IPlayer> IPlayerPtr;

} // namespace ZyrAudio
