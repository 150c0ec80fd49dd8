#include "SenderMicDevice.h"

#include "DeviceSessionIceImpl.h"

#include <PhysicalAudioDeviceSessionIceIntf.h>
#include <VirtualAudioDeviceSessionIceIntf.h>

namespace TestPeer {

namespace {

// The servant keeps a plain pointer to its session, which its base's session
// handle keeps alive.
class MicServant final : public virtual ZyrAudio::PhysicalAudioDeviceSessionIceIntf,
                         private ZyrCore::DeviceSessionIceImpl
{
public:
    explicit MicServant(SenderDeviceSession* session) : DeviceSessionIceImpl(session), m_session(session) {}
    void openStream(Ice::Short channels, Ice::Short bitsPerSample, Ice::Int samplesPerSec, const Ice::Current&) override
    {
        m_session->record("openStream", SenderDeviceSession::audioFormat(channels, bitsPerSample, samplesPerSec));
    }
    void startStream(const Ice::Current&) override { m_session->record("startStream"); }
    void appendToStream(const Ice::ByteSeq& packet, const Ice::Current&) override
    {
        m_session->record("appendToStream", std::string(), packet);
    }
    void setStreamFormat(Ice::Short channels, Ice::Short bitsPerSample, Ice::Int samplesPerSec,
                         const Ice::Current&) override
    {
        m_session->record("setStreamFormat", SenderDeviceSession::audioFormat(channels, bitsPerSample, samplesPerSec));
    }
    void pauseStream(const Ice::Current&) override { m_session->record("pauseStream"); }
    void closeStream(const Ice::Current&) override { m_session->record("closeStream"); }
    void setStreamVolume(Ice::Double volume, const Ice::Current&) override
    {
        m_session->record("setStreamVolume", std::to_string(volume));
    }

private:
    SenderDeviceSession* m_session;
};

} // namespace

SenderMicDevicePtr SenderMicDevice::create(const Ice::CommunicatorPtr& communicator,
                                           const Ice::ObjectAdapterPtr& adapter, SenderState& state)
{
    SenderMicDevicePtr device = new SenderMicDevice(communicator, adapter, state, "Mic");
    device->serve(new MicServant(device.get()));
    return device;
}

void SenderMicDevice::setRecorderFormat(short channels, short bitsPerSample, int samplesPerSec)
{
    peer<ZyrAudio::VirtualAudioDeviceSessionIceIntfPrx>()->setRecorderFormat(channels, bitsPerSample, samplesPerSec);
    record("push.setRecorderFormat", audioFormat(channels, bitsPerSample, samplesPerSec));
}

} // namespace TestPeer
