#pragma once

#include <PhysicalAudioDeviceSessionIce.h>

#include <QObject>

namespace Receiver {

class IReceiverSession;

// The session's handle on its speaker channel: the sender's audio played here.
// Forwards enabling and the wanted recording format (channels, rate) to the
// speaker device session; the format goes to the sender once both are known
// and again on each change.
// Threads: made, used and deleted on the GUI thread by the session and the UI
// director; owned by the session.
class AudioSession : public QObject
{
    Q_OBJECT

public:
    // Makes the channel at both ends; throws what the device factory throws
    // (Ice failures logged first).
    explicit AudioSession(IReceiverSession& session);
    // Removes the channel; failures are logged.
    ~AudioSession() override;
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    // Whether a JACK server answers.
    static bool isSupported();

    virtual void setEnable(bool on);
    // 2 channels for true, 1 for false.
    virtual void setStereo(bool stereo);
    // 0: 11025 Hz, 1: 22050 Hz, 2: 44100 Hz; anything else: 22050 Hz after two ERROR lines.
    virtual void setQuality(int quality);

private:
    void sendFormat();

    IReceiverSession& m_session;
    ZyrAudio::PhysicalAudioDeviceSessionIcePtr m_deviceSession;
    short m_channels = 0;
    int m_sampleRate = 0;
};

} // namespace Receiver
