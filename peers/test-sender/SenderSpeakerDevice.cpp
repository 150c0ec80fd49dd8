/*
 * Plays the sender's end of the audio channel: the receiver's format, enable and disable calls
 * steer a ToneStreamer, while the stream methods push calls to the receiver's speakers. The
 * servant hands the format to takeRecorderFormat(), which records it and sets it on the tone. The
 * push methods go through speakers() and record after the call has returned, so a push that throws
 * leaves no entry.
 */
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
    explicit SpeakerServant(SenderSpeakerDevice* session) : DeviceSessionIceImpl(session), m_session(session) {}
    void setRecorderFormat(Ice::Short channels, Ice::Short bitsPerSample, Ice::Int samplesPerSec,
                           const Ice::Current&) override
    {
        m_session->takeRecorderFormat(channels, bitsPerSample, samplesPerSec);
    }

private:
    SenderSpeakerDevice* m_session;
};

// Long enough for a loaded machine, short enough that a hung receiver cannot
// hold the tone's thread (and a test's teardown) for long.
const int kCallLimitMs = 10000;

} // namespace

SenderSpeakerDevicePtr SenderSpeakerDevice::create(const Ice::CommunicatorPtr& communicator,
                                                   const Ice::ObjectAdapterPtr& adapter,
                                                   SenderState& state)
{
    SenderSpeakerDevicePtr device = new SenderSpeakerDevice(communicator, adapter, state);
    device->serve(new SpeakerServant(device.get()));
    return device;
}

SenderSpeakerDevice::SenderSpeakerDevice(const Ice::CommunicatorPtr& communicator,
                                         const Ice::ObjectAdapterPtr& adapter, SenderState& state)
    : SenderDeviceSession(communicator, adapter, state, "Speaker"), m_tone(*this)
{
}

SenderSpeakerDevice::~SenderSpeakerDevice()
{
    // Ends the tone's thread while the session it refers to is still whole, before members and
    // base are torn down.
    m_tone.stop();
}

ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx SenderSpeakerDevice::speakers() const
{
    // ice_invocationTimeout returns a new proxy and leaves the peer's own unchanged; a call that
    // takes over 10 seconds throws Ice::InvocationTimeoutException.
    return peer<ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx>()->ice_invocationTimeout(kCallLimitMs);
}

void SenderSpeakerDevice::takeRecorderFormat(short channels, short bitsPerSample, int samplesPerSec)
{
    // Recorded before the tone is touched, so the log shows the request ahead of what the tone
    // does about it. enable() and disable() keep the same order.
    record("setRecorderFormat", audioFormat(channels, bitsPerSample, samplesPerSec));
    m_tone.setFormat(ToneFormat{channels, bitsPerSample, samplesPerSec});
}

void SenderSpeakerDevice::enable()
{
    record("enable");
    m_tone.setEnabled(true);
    takeSwitch(true);
}

void SenderSpeakerDevice::disable()
{
    record("disable");
    m_tone.setEnabled(false);
    takeSwitch(false);
}

void SenderSpeakerDevice::destroy()
{
    // The tone goes first, so that its thread makes no calls through a session that the base is
    // already taking down.
    m_tone.stop();
    SenderDeviceSession::destroy();
}

void SenderSpeakerDevice::openStream(short channels, short bitsPerSample, int samplesPerSec)
{
    speakers()->openStream(channels, bitsPerSample, samplesPerSec);
    record("push.openStream", audioFormat(channels, bitsPerSample, samplesPerSec));
}

void SenderSpeakerDevice::startStream()
{
    speakers()->startStream();
    record("push.startStream");
}

void SenderSpeakerDevice::sendAudio(const Ice::ByteSeq& packet)
{
    speakers()->appendToStream(packet);
    record("push.appendToStream", std::string(), packet);
}

void SenderSpeakerDevice::setStreamFormat(short channels, short bitsPerSample, int samplesPerSec)
{
    speakers()->setStreamFormat(channels, bitsPerSample, samplesPerSec);
    record("push.setStreamFormat", audioFormat(channels, bitsPerSample, samplesPerSec));
}

void SenderSpeakerDevice::pauseStream()
{
    speakers()->pauseStream();
    record("push.pauseStream");
}

void SenderSpeakerDevice::closeStream()
{
    speakers()->closeStream();
    record("push.closeStream");
}

void SenderSpeakerDevice::setStreamVolume(double volume)
{
    speakers()->setStreamVolume(volume);
    // The parameter hides the inherited function of the same name, hence the qualified call.
    record("push.setStreamVolume", SenderDeviceSession::volume(volume));
}

} // namespace TestPeer
