#pragma once

#include "SenderDeviceSession.h"

namespace TestPeer {

// The sender's audio capture, the receiver's speakers ("Speaker"): records
// setRecorderFormat; streams audio to the receiver's player.
class SenderSpeakerDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderSpeakerDevice> create(const Ice::CommunicatorPtr& communicator,
                                                       const Ice::ObjectAdapterPtr& adapter,
                                                       SenderState& state);
    void openStream(short channels, short bitsPerSample, int samplesPerSec);
    void startStream();
    void sendAudio(const Ice::ByteSeq& packet);
    void setStreamFormat(short channels, short bitsPerSample, int samplesPerSec);
    void pauseStream();
    void closeStream();
    void setStreamVolume(double volume);

private:
    using SenderDeviceSession::SenderDeviceSession;
};

typedef IceUtil::Handle<SenderSpeakerDevice> SenderSpeakerDevicePtr;

} // namespace TestPeer
