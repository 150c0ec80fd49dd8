#pragma once

#include "AudioModes.h"
#include "DeviceSessionIce.h"

namespace ZyrAudio {

class VirtualAudioDeviceSessionIce;
typedef IceUtil::Handle<VirtualAudioDeviceSessionIce> VirtualAudioDeviceSessionIcePtr;

// The receiver's half of the microphone channel, paired with the sender's
// playback (PhysicalAudioDeviceSessionIceIntf). Enabling it starts this session's
// capture and disabling stops it; the ALSA recorder comes with the audio work,
// so for now the session keeps only whether it captures.
// Threads: any; the session mutex guards the state.
class VirtualAudioDeviceSessionIce final : public ZyrCore::DeviceSessionIce
{
public:
    static VirtualAudioDeviceSessionIcePtr create(const Ice::CommunicatorPtr& communicator,
                                                  const Ice::ObjectAdapterPtr& adapter, RecordMode mode);
    ~VirtualAudioDeviceSessionIce() override;

    // False on Linux: the receiver offers no microphone channel here.
    static bool isSupported();

    // Starts capture; on a capturing session only an ERROR line.
    void enable() override;
    // Stops capture; nothing on a session that does not capture.
    void disable() override;
    bool isCapturing() const;

private:
    VirtualAudioDeviceSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter,
                                 RecordMode mode);

    const RecordMode m_recordMode;
    bool m_isCapturing = false;
};

} // namespace ZyrAudio
