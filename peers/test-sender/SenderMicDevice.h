#pragma once

#include "SenderDeviceSession.h"

namespace TestPeer {

// The sender's microphone input, fed by the receiver's microphone ("Mic"):
// records the stream calls (packets with their bytes); asks the receiver for a
// recording format.
class SenderMicDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderMicDevice> create(const Ice::CommunicatorPtr& communicator,
                                                   const Ice::ObjectAdapterPtr& adapter,
                                                   SenderState& state);
    void setRecorderFormat(short channels, short bitsPerSample, int samplesPerSec);

private:
    using SenderDeviceSession::SenderDeviceSession;
};

typedef IceUtil::Handle<SenderMicDevice> SenderMicDevicePtr;

} // namespace TestPeer
