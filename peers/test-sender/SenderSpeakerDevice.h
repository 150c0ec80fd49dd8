#pragma once

#include "SenderDeviceSession.h"
#include "ToneStreamer.h"

namespace TestPeer {

// The sender's audio capture, the receiver's speakers ("Speaker"): records
// setRecorderFormat, enable and disable; while the receiver has the channel
// enabled it streams a known tone (ToneStreamer) in the format last asked for,
// and stops when the channel is disabled. Tests may also push stream calls
// themselves; every push is recorded as "Speaker.push.<operation>".
// Threads: as SenderDeviceSession; the tone runs on a thread of its own, ended
// by destroy() or destruction.
class SenderSpeakerDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderSpeakerDevice> create(const Ice::CommunicatorPtr& communicator,
                                                       const Ice::ObjectAdapterPtr& adapter,
                                                       SenderState& state);
    ~SenderSpeakerDevice() override;

    void openStream(short channels, short bitsPerSample, int samplesPerSec);
    void startStream();
    void sendAudio(const Ice::ByteSeq& packet);
    void setStreamFormat(short channels, short bitsPerSample, int samplesPerSec);
    void pauseStream();
    void closeStream();
    void setStreamVolume(double volume);

    // The receiver's calls (through the servant).
    void takeRecorderFormat(short channels, short bitsPerSample, int samplesPerSec);
    void enable() override;
    void disable() override;
    void destroy() override;

private:
    SenderSpeakerDevice(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter,
                        SenderState& state);
    // The receiver's speaker session, two-way, with a time limit on each call.
    ZyrAudio::PhysicalAudioDeviceSessionIceIntfPrx speakers() const;

    ToneStreamer m_tone;
};

typedef IceUtil::Handle<SenderSpeakerDevice> SenderSpeakerDevicePtr;

} // namespace TestPeer
