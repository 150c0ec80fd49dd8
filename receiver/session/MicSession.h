#pragma once

#include <VirtualAudioDeviceSessionIce.h>

#include <QObject>

namespace Receiver {

class IReceiverSession;

// The session's handle on its microphone channel (the local microphone sent to
// the sender). Not supported on this platform, so the UI director never asks
// for it; it works when made.
// Threads: GUI thread; owned by the session.
class MicSession : public QObject
{
    Q_OBJECT

public:
    explicit MicSession(IReceiverSession& session);
    ~MicSession() override;
    MicSession(const MicSession&) = delete;
    MicSession& operator=(const MicSession&) = delete;

    // False on Linux.
    static bool isSupported();
    // Starts or stops the capture for this channel.
    virtual void setEnable(bool on);

private:
    IReceiverSession& m_session;
    ZyrAudio::VirtualAudioDeviceSessionIcePtr m_deviceSession;
};

} // namespace Receiver
