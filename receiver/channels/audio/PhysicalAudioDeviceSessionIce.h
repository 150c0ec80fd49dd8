#pragma once

#include "AudioModes.h"
#include "DeviceSessionIce.h"

#include <memory>

namespace ZyrAudio {

class MasterVolume;
class PhysicalAudioDeviceSessionIce;
typedef IceUtil::Handle<PhysicalAudioDeviceSessionIce> PhysicalAudioDeviceSessionIcePtr;

// The receiver's half of the speaker channel: paired with the sender's audio
// capture (VirtualAudioDeviceSessionIceIntf), it tells the sender the format to
// record in and serves the sender's stream calls. Playing the stream through
// JACK comes with the audio player; the calls are accepted and dropped until then.
// The process-wide master volume lives here too.
// Threads: made by the device factory on the session's threads; the sender's
// calls arrive on the adapter's dispatch threads; the static volume operations
// from any thread (one mutex of their own).
class PhysicalAudioDeviceSessionIce final : public ZyrCore::DeviceSessionIce
{
public:
    static PhysicalAudioDeviceSessionIcePtr create(const Ice::CommunicatorPtr& communicator,
                                                   const Ice::ObjectAdapterPtr& adapter, PlayMode mode);
    ~PhysicalAudioDeviceSessionIce() override;

    // True when a JACK server answers (a client "testClient" opens; it is closed
    // again at once). A server is never started for the question.
    static bool isSupported();

    // Asks the sender to record in this format, while paired. An Ice failure is
    // logged at DEBUG and ends the pairing's use (the session counts as not
    // connected from then on); nothing is thrown.
    void setRecorderFormat(short channels, short bitsPerSample, int samplesPerSec);

    // The master playback volume, 1.0 for full; 1.0 without a mixer. The mixer is
    // opened on first use.
    static double getMasterVolume();
    // Sets it, kept within 0.0 to 1.0 (a value outside, or not a number, is
    // taken to the nearer end, or to 0.0).
    static void setMasterVolume(double volume);
    // Does nothing on this platform.
    static void playBeep();
    // Replaces the mixer (tests; null: the ALSA mixer again, opened on next use).
    static void setMasterVolumeBackend(std::unique_ptr<MasterVolume> backend);

    PlayMode getPlayMode() const { return m_playMode; }

private:
    PhysicalAudioDeviceSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter,
                                  PlayMode mode);

    const PlayMode m_playMode;
};

} // namespace ZyrAudio
