#pragma once

#include "AudioDevice.h"
#include "MixerLine.h"

#include <cstdint>
#include <memory>

namespace ZyrAudio {

// The local sound card's mixer as the audio channels see it. Every operation
// answers 0 on success and 1 on failure and throws nothing. Backends: the ALSA
// mixer (Mixer) and, in tests, fakes. Threads: the caller's; implementations
// take no lock, so one thread at a time (the GUI thread for the master volume).
class IMixer
{
public:
    virtual ~IMixer();

    virtual std::int32_t setOutputDevice(AudioDevice device) = 0;
    virtual std::int32_t setInputDevice(AudioDevice device) = 0;
    // Writes the line's volume, 0.0 to 1.0, into volume on success.
    virtual std::int32_t getVolume(MixerLine line, double* volume) = 0;
    // volume from 0.0 to 1.0.
    virtual std::int32_t setVolume(MixerLine line, double volume) = 0;
    virtual std::int32_t getMute(MixerLine line, std::uint64_t* muted) = 0;
    virtual std::int32_t setMute(MixerLine line, std::uint64_t muted) = 0;
    virtual std::int32_t setInput(MixerLine line) = 0;
};

typedef std::shared_ptr<IMixer> IMixerPtr;

} // namespace ZyrAudio
