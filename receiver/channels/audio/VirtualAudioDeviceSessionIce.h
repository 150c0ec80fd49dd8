#pragma once

#include "AudioModes.h"
#include "DeviceSessionIce.h"
#include "RecorderSubsystem.h"
#include "SessionAudioListener.h"
#include "VirtualAudioDeviceSessionIntf.h"

namespace ZyrAudio {

class VirtualAudioDeviceSessionIce;
typedef IceUtil::Handle<VirtualAudioDeviceSessionIce> VirtualAudioDeviceSessionIcePtr;

// The receiver's half of the microphone channel, paired with the sender's
// microphone input (PhysicalAudioDeviceSessionIceIntf). It starts disabled.
// Enabled, its audio listener joins the process-wide recorder subsystem with
// the session's record mode, and the captured audio goes to the sender, in the
// format the sender asked for with setRecorderFormat, as one-way stream calls.
// Disabled, the listener leaves (the stream is paused on the way out). Enable
// and disable are not mirrored to the sender: it learns of them from the
// stream calls. On this platform the channel is never offered (isSupported).
//
// Stream calls go out only while the session can send them: open, start,
// append, format and volume while paired, enabled and alive; pause while paired
// and alive; close while paired or alive. A failed call is logged once and
// marks the session not alive, after which only closeStream still goes out.
//
// Threads: the stream operations on the capture thread (and setStreamVolume and
// pauseStream on the threads enabling and disabling, inside the subsystem's
// lock), each holding the session lock (recursive, the base's) for the whole
// one-way call; setRecorderFormat and the sender's enable and disable on the
// session adapter's dispatch thread; enable and disable also from the channel
// wrapper. enable and disable hold the session lock only to change the flag:
// the lock order is always the subsystem's lock, then the session's.
// Ownership: the device factory and the channel wrapper hold counted handles;
// the session owns its listener (the subsystem holds it too while enabled);
// the process owns the subsystem.
class VirtualAudioDeviceSessionIce final : public virtual VirtualAudioDeviceSessionIntf,
                                           public ZyrCore::DeviceSessionIce
{
public:
    // A new, disabled session with its servant and its listener.
    static VirtualAudioDeviceSessionIcePtr create(const Ice::CommunicatorPtr& communicator,
                                                  const Ice::ObjectAdapterPtr& adapter, RecordMode mode);
    // Disconnects a live session, leaves the subsystem and closes the stream.
    ~VirtualAudioDeviceSessionIce() override;

    // False on Linux: the receiver offers no microphone channel here.
    static bool isSupported();

    // Hands the sender's format to the listener for the blocks that follow.
    void setRecorderFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;
    void openStream(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;
    void startStream() override;
    void appendToStream(const std::vector<std::uint8_t>& data) override;
    void setStreamFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;
    void pauseStream() override;
    void closeStream() override;
    void setStreamVolume(double volume) override;

    // Joins the capture; on an enabled session only an ERROR line. The
    // subsystem's refusal leaves the session enabled, sending nothing.
    void enable() override;
    // Leaves the capture; nothing on a disabled session. Failures are logged.
    void disable() override;

private:
    VirtualAudioDeviceSessionIce(const Ice::CommunicatorPtr& communicator, const Ice::ObjectAdapterPtr& adapter,
                                 RecordMode mode);

    // When a stream call may go out (under the session lock).
    enum Guard { WhileEnabled, WhilePaired, WhilePairedOrAlive };
    // Sends one stream call to the sender under the session lock when guard
    // allows; a failure is logged with operation and marks the session not alive.
    template <class Call> void send(const char* operation, Guard guard, Call call);

    static RecorderSubsystemPtr m_recorderSubsystem;
    const RecordMode m_recordMode;
    SessionAudioListenerPtr m_listener;
};

} // namespace ZyrAudio
