#pragma once

#include "DeviceSessionIceImpl.h"
#include "PhysicalAudioDeviceSessionIntf.h"

#include <PhysicalAudioDeviceSessionIceIntf.h>

namespace ZyrAudio {

// Servant of the speaker channel: each of the sender's stream calls goes to the
// session's operation of the same name, on the dispatch thread (the session's
// adapter has one). No state beyond the session handle; without a session it
// answers IceUtil::NullHandleException.
class PhysicalAudioDeviceSessionIceImpl final : public virtual PhysicalAudioDeviceSessionIceIntf,
                                                private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit PhysicalAudioDeviceSessionIceImpl(const PhysicalAudioDeviceSessionIntfPtr& session);
    ~PhysicalAudioDeviceSessionIceImpl() override;

    void openStream(Ice::Short channels, Ice::Short bitsPerSample, Ice::Int samplesPerSec,
                    const Ice::Current& current) override;
    void startStream(const Ice::Current& current) override;
    void appendToStream(const Ice::ByteSeq& packet, const Ice::Current& current) override;
    void setStreamFormat(Ice::Short channels, Ice::Short bitsPerSample, Ice::Int samplesPerSec,
                         const Ice::Current& current) override;
    void pauseStream(const Ice::Current& current) override;
    void closeStream(const Ice::Current& current) override;
    void setStreamVolume(Ice::Double volume, const Ice::Current& current) override;

private:
    const PhysicalAudioDeviceSessionIntfPtr m_speaker;
};

} // namespace ZyrAudio
