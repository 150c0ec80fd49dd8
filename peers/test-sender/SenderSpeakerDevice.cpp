#include "SenderSpeakerDevice.h"

#include "DeviceSessionIceImpl.h"

#include <PhysicalAudioDeviceSessionIceIntf.h>
#include <VirtualAudioDeviceSessionIceIntf.h>

namespace TestPeer {

namespace {

// The servant keeps a plain pointer to its session, which its base's session
// handle keeps alive.
class SpeakerServant final : public virtual ZyrAudio::VirtualAudioDeviceSessionIceIntf,
                             private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit SpeakerServant(SenderDeviceSession* session) : DeviceSessionIceImpl(session), m_session(session) {}
    void setRecorderFormat(Ice::Short channels, Ice::Short bitsPerSample, Ice::Int samplesPerSec,
                           const Ice::Current&) override
    {
        m_session->record("setRecorderFormat", SenderDeviceSession::audioFormat(channels, bitsPerSample, samplesPerSec));
    }

private:
    SenderDeviceSession* m_session;
};

} // namespace

SenderSpeakerDevicePtr SenderSpeakerDevice::create(const Ice::CommunicatorPtr& communicator,
                                                   const Ice::ObjectAdapterPtr& adapter,
                                                   SenderState& state)
{
    SenderSpeakerDevicePtr device =
        new SenderSpeakerDevice(communicator, adapter, state, "Speaker");
    device->serve(new SpeakerServant(device.get()));
    return device;
}

void SenderSpeakerDevice::openStream(short channels, short bitsPerSample, int samplesPerSec)
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->openStream(channels, bitsPerSample, samplesPerSec);
    record("push.openStream", audioFormat(channels, bitsPerSample, samplesPerSec));
}

void SenderSpeakerDevice::startStream()
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->startStream();
    record("push.startStream");
}

void SenderSpeakerDevice::sendAudio(const Ice::ByteSeq& packet)
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->appendToStream(packet);
    record("push.appendToStream", std::string(), packet);
}

void SenderSpeakerDevice::setStreamFormat(short channels, short bitsPerSample, int samplesPerSec)
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->setStreamFormat(channels, bitsPerSample, samplesPerSec);
    record("push.setStreamFormat", audioFormat(channels, bitsPerSample, samplesPerSec));
}

void SenderSpeakerDevice::pauseStream()
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->pauseStream();
    record("push.pauseStream");
}

void SenderSpeakerDevice::closeStream()
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->closeStream();
    record("push.closeStream");
}

void SenderSpeakerDevice::setStreamVolume(double volume)
{
    peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->setStreamVolume(volume);
    record("push.setStreamVolume", std::to_string(volume));
}

} // namespace TestPeer
