#pragma once

#include "CallLog.h"
#include "SenderDeviceSession.h"

namespace TestPeer {

// The sender's microphone input, fed by the receiver's microphone ("Mic"):
// records the stream calls (packets with their bytes) in the sender's call log
// and, so that a test can tell several microphones apart, in a log of its own
// (operation names without the "Mic." prefix); asks the receiver for a
// recording format, and switches the receiver's half on and off as a sender
// does through the session interface.
// Threads: as SenderDeviceSession; received() may be read from any thread.
class SenderMicDevice final : public SenderDeviceSession
{
public:
    static IceUtil::Handle<SenderMicDevice> create(const Ice::CommunicatorPtr& communicator,
                                                   const Ice::ObjectAdapterPtr& adapter,
                                                   SenderState& state);
    void setRecorderFormat(short channels, short bitsPerSample, int samplesPerSec);
    // The receiver's enable or disable, asked of it; recorded as "push.enable"
    // or "push.disable".
    void switchReceiver(bool enabled);

    // A call of the receiver's, into both logs.
    void receive(const std::string& operation, const std::string& arguments = std::string(),
                 const Ice::ByteSeq& bytes = Ice::ByteSeq());
    // What this microphone received, in order.
    const CallLog& received() const { return m_received; }

private:
    using SenderDeviceSession::SenderDeviceSession;

    CallLog m_received;
};

typedef IceUtil::Handle<SenderMicDevice> SenderMicDevicePtr;

} // namespace TestPeer
