/*
 * Records the receiver's microphone stream twice, once in the sender's call log and once in the
 * microphone's own. The servant passes the stream calls to receive, which writes both. Requests to
 * the receiver go through peer() and are written to the sender's log alone, after the call has
 * returned.
 */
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
    // Needs SenderMicDevice itself, not the base, because receive and the second log belong to it.
    explicit MicServant(SenderMicDevice* session) : DeviceSessionIceImpl(session), m_session(session) {}
    void openStream(Ice::Short channels, Ice::Short bitsPerSample, Ice::Int samplesPerSec, const Ice::Current&) override
    {
        m_session->receive("openStream", SenderDeviceSession::audioFormat(channels, bitsPerSample, samplesPerSec));
    }
    void startStream(const Ice::Current&) override { m_session->receive("startStream"); }
    void appendToStream(const Ice::ByteSeq& packet, const Ice::Current&) override
    {
        m_session->receive("appendToStream", std::string(), packet);
    }
    void setStreamFormat(Ice::Short channels, Ice::Short bitsPerSample, Ice::Int samplesPerSec,
                         const Ice::Current&) override
    {
        m_session->receive("setStreamFormat", SenderDeviceSession::audioFormat(channels, bitsPerSample, samplesPerSec));
    }
    void pauseStream(const Ice::Current&) override { m_session->receive("pauseStream"); }
    void closeStream(const Ice::Current&) override { m_session->receive("closeStream"); }
    void setStreamVolume(Ice::Double volume, const Ice::Current&) override
    {
        m_session->receive("setStreamVolume", SenderDeviceSession::volume(volume));
    }

private:
    SenderMicDevice* m_session;
};

} // namespace

SenderMicDevicePtr SenderMicDevice::create(const Ice::CommunicatorPtr& communicator,
                                           const Ice::ObjectAdapterPtr& adapter, SenderState& state)
{
    SenderMicDevicePtr device = new SenderMicDevice(communicator, adapter, state, "Mic");
    device->serve(new MicServant(device.get()));
    return device;
}

void SenderMicDevice::receive(const std::string& operation, const std::string& arguments, const Ice::ByteSeq& bytes)
{
    // No lock spans the two entries. The sender's log is written first, so a test that sees a call
    // in received() finds it there too, as "Mic.startStream" against plain "startStream" in the
    // microphone's own log.
    record(operation, arguments, bytes);
    m_received.add(operation, arguments, bytes);
}

void SenderMicDevice::setRecorderFormat(short channels, short bitsPerSample, int samplesPerSec)
{
    peer<ZyrAudio::VirtualAudioDeviceSessionIceIntfPrx>()->setRecorderFormat(channels, bitsPerSample, samplesPerSec);
    record("push.setRecorderFormat", audioFormat(channels, bitsPerSample, samplesPerSec));
}

void SenderMicDevice::switchReceiver(bool enabled)
{
    // Narrowed to the session interface, since enable and disable are called on it and no audio
    // operation is needed.
    const ZyrCore::SessionIceIntfPrx receiver = peer<ZyrCore::SessionIceIntfPrx>();
    if (enabled)
        receiver->enable();
    else
        receiver->disable();
    // An exception from the receiver's call skips this line, so the log doesn't show a switch that
    // failed.
    record(enabled ? "push.enable" : "push.disable");
}

} // namespace TestPeer
