#pragma once

#include "DeviceSessionIntf.h"

#include <cstdint>
#include <vector>

namespace ZyrAudio {

// The microphone channel as the receiver sees it: the recording format the
// sender asks for, and the stream operations that carry the captured audio to
// the sender (called by the session's audio listener). No operation throws.
class VirtualAudioDeviceSessionIntf : public virtual ZyrCore::DeviceSessionIntf
{
public:
    ~VirtualAudioDeviceSessionIntf() override;

    virtual void setRecorderFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) = 0;
    virtual void openStream(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) = 0;
    virtual void startStream() = 0;
    virtual void appendToStream(const std::vector<std::uint8_t>& data) = 0;
    virtual void setStreamFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) = 0;
    virtual void pauseStream() = 0;
    virtual void closeStream() = 0;
    virtual void setStreamVolume(double volume) = 0;
};

typedef IceUtil::Handle<VirtualAudioDeviceSessionIntf> VirtualAudioDeviceSessionIntfPtr;

} // namespace ZyrAudio
