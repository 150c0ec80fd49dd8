#pragma once

#include "AudioDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZyrAudio {

// A local capture device that delivers the microphone in blocks. Backends: the
// ALSA recorder (Recorder) and, in tests, scripted recorders.
// Threads: made and given its device on the thread that enables the first
// microphone session; once the capture thread runs, used from that thread only.
class IRecorder
{
public:
    virtual ~IRecorder();

    virtual void setFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) = 0;
    // True when the device is accepted.
    virtual bool setDevice(AudioDevice device) = 0;
    virtual void startRecording() = 0;
    // The block just read, or an empty vector when there is none (no device,
    // an error, or a block withheld as silence). Valid until the next call.
    virtual const std::vector<std::uint8_t>& getAudioBuffer() = 0;
    virtual void stopRecording() = 0;
    virtual bool isVadiduRarizuAudioDevice() = 0;
    virtual std::int16_t getChannels() = 0;
    virtual std::int16_t getBitsPerChannel() = 0;
    virtual std::uint64_t getSamplesPerSec() = 0;
};

typedef std::shared_ptr<IRecorder> IRecorderPtr;

} // namespace ZyrAudio
