#pragma once

#include "DeviceSessionIceImpl.h"
#include "VirtualAudioDeviceSessionIntf.h"

#include <VirtualAudioDeviceSessionIceIntf.h>

namespace ZyrAudio {

// Servant of the microphone channel: the sender's setRecorderFormat goes to the
// session on the dispatch thread; the session operations are the device-session
// servant's. No state beyond the session handle; without a session it answers
// IceUtil::NullHandleException.
class VirtualAudioDeviceSessionIceImpl final : public virtual VirtualAudioDeviceSessionIceIntf,
                                               private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit VirtualAudioDeviceSessionIceImpl(const VirtualAudioDeviceSessionIntfPtr& session);
    ~VirtualAudioDeviceSessionIceImpl() override;

    void setRecorderFormat(Ice::Short channels, Ice::Short bitsPerSample, Ice::Int samplesPerSec,
                           const Ice::Current& current) override;

private:
    const VirtualAudioDeviceSessionIntfPtr m_microphone;
};

} // namespace ZyrAudio
