#pragma once

#include "AudioModes.h"
#include "DeviceSessionIce.h"
#include "IMixer.h"
#include "IPlayer.h"
#include "PhysicalAudioDeviceSessionIntf.h"
#include "PlayerThread.h"

namespace ZyrAudio {

class PhysicalAudioDeviceSessionIce;
typedef IceUtil::Handle<PhysicalAudioDeviceSessionIce> PhysicalAudioDeviceSessionIcePtr;

// The receiver's half of the speaker channel, paired with the sender's audio
// capture (VirtualAudioDeviceSessionIceIntf). It starts disabled; it tells the
// sender the format to record in, and plays what the sender streams through its
// player (PlayDefault: the JACK player). Enabling and disabling change only the
// flag and its mirror at the sender; the player carries on either way. The
// process-wide operations probe for a JACK server and read and set the local
// master volume through one mixer made on first use.
//
// Threads: made by the device factory; the sender's stream calls arrive on the
// session adapter's one dispatch thread; setRecorderFormat, enable and disable
// come from the audio channel wrapper. The session lock (recursive, the base's)
// serialises all of them, but the stream calls reach the player without it;
// the player's JACK callbacks never take it. The player lives on a thread of its own (PlayerThread): it is made,
// used and let go there, and no caller (the GUI thread, a dispatch thread, the
// shutdown) waits for one step of it more than a few seconds; a player that
// overruns that is given up and the session goes on without audio. The static
// volume operations are the GUI thread's, which makes the mixer on first use.
// Ownership: the device factory and the channel wrapper hold counted handles;
// the session owns its player's thread (shared handle), the process the mixer.
class PhysicalAudioDeviceSessionIce final : public virtual PhysicalAudioDeviceSessionIntf,
                                            public ZyrCore::DeviceSessionIce
{
public:
    // A new, disabled session with its servant and its player for mode (none when
    // the JACK server does not take the player's client in time).
    static PhysicalAudioDeviceSessionIcePtr create(const Ice::CommunicatorPtr& communicator,
                                                   const Ice::ObjectAdapterPtr& adapter, PlayMode mode);
    // Disables (mirrored), disconnects, then releases the player; Ice failures
    // of the first two are logged at DEBUG.
    ~PhysicalAudioDeviceSessionIce() override;

    // True when a JACK server answers (a client "testClient" opens; it is closed
    // again at once), asked anew at each call. A server is never started for
    // the question. The question runs on a thread of its own, one at a time: a
    // call while one runs waits for that one's answer. A server that does not
    // answer within 5 s of the question counts as none (the question is left to
    // end on its thread, logged once, and calls that come before it ends answer
    // false at once).
    static bool isSupported();
    // Does nothing on this platform.
    static void playBeep();
    // The master playback volume, 0.0 to 1.0; 1.0 when the mixer fails.
    static double getMasterVolume();
    // Sets it (the mixer keeps it within 0.0 to 1.0). Mixer failures are swallowed.
    static void setMasterVolume(double volume);

    // A new player for mode in place of the current one.
    void setMode(PlayMode mode);
    // Sends the format to the sender (one-way, under the session lock) while
    // paired and the peer alive; otherwise nothing. A failure to send is logged
    // at DEBUG only.
    void setRecorderFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;
    // The stream operations hand the sender's calls to the player's thread and
    // wait for each a few seconds at most.
    void openStream(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;
    void startStream() override;
    // Also refreshes the received-bytes statistic, with or without a player.
    void appendToStream(const std::vector<std::uint8_t>& data) override;
    void setStreamFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;
    void pauseStream() override;
    void closeStream() override;
    void setStreamVolume(double volume) override;

    void enable() override;
    void disable() override;

private:
    PhysicalAudioDeviceSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter,
                                  PlayMode mode);
    PlayerThreadPtr playerThread() const;
    // Runs call on the player's thread, the session lock not held; nothing
    // without a player.
    template <class Call> void withPlayer(Call call);

    PlayerThreadPtr m_player;
};

} // namespace ZyrAudio
