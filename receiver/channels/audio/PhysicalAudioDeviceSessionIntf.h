#pragma once

#include "DeviceSessionIntf.h"

#include <cstdint>
#include <vector>

namespace ZyrAudio {

// The speaker channel as the receiver sees it: the recording format asked of
// the sender, and the stream operations the sender calls (forwarded by the
// servant) that feed the local player. No operation throws.
class PhysicalAudioDeviceSessionIntf : public virtual ZyrCore::DeviceSessionIntf
{
public:
    ~PhysicalAudioDeviceSessionIntf() override;

    virtual void setRecorderFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) = 0;
    virtual void openStream(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) = 0;
    virtual void startStream() = 0;
    virtual void appendToStream(const std::vector<std::uint8_t>& data) = 0;
    virtual void setStreamFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) = 0;
    virtual void pauseStream() = 0;
    virtual void closeStream() = 0;
    virtual void setStreamVolume(double volume) = 0;
};

typedef IceUtil::Handle<PhysicalAudioDeviceSessionIntf> PhysicalAudioDeviceSessionIntfPtr;

} // namespace ZyrAudio
