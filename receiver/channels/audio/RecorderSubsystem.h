#pragma once

#include "AudioModes.h"
#include "IAudioListener.h"
#include "IMixer.h"
#include "Recorder.h"
#include "RecorderThread.h"

#include <IceUtil/Mutex.h>

#include <vector>

namespace ZyrAudio {

// The one capture of the local microphone per process, however many sessions
// stream it: owns the recorder and the capture thread and fans every captured
// block out to its listeners (one per enabled microphone session), in the order
// they joined. The capture starts when the first listener joins and stops when
// the last one leaves; every listener must join with the record mode the
// running recorder was made for.
//
// Threads: add and remove from the threads that enable and disable microphone
// sessions; the IAudioListener operations from the capture thread. One mutex
// serialises registration, removal and every fan-out, and is held while a
// listener runs: a listener may take its own locks (lock order: this mutex,
// then theirs) but must not call back into the subsystem. remove waits for the
// capture thread to end, without the mutex, so it must not be called from a
// listener. Shared ownership (the microphone sessions' process-wide handle);
// the destructor does not stop a running capture.
class RecorderSubsystem final : public IAudioListener
{
public:
    // Recorders come from createRecorder; capture threads start with the
    // default stack.
    RecorderSubsystem();
    ~RecorderSubsystem() override;
    RecorderSubsystem(const RecorderSubsystem&) = delete;
    RecorderSubsystem& operator=(const RecorderSubsystem&) = delete;

    // Registers listener (telling it the capture format and volume first) and
    // starts the capture if it is not running. False, with the listener not
    // registered, when no recorder serves mode or the running one was made for
    // another mode. A capture thread that could not be started is logged; the
    // answer is then true all the same, with the listener registered. An
    // exception from the recorder's setDevice reaches the caller.
    bool addAudioListener(const IAudioListenerPtr& listener, RecordMode mode);
    // Tells listener pauseAudio and unregisters it; the last one out stops the
    // capture and waits for its thread. A listener that is not registered
    // changes nothing (unless none is, when it stops what is left). When the
    // capture thread never started, the last one out gets IceUtil's
    // ThreadNotStartedException (the capture is stopped all the same).
    void removeAudioListener(const IAudioListenerPtr& listener);

    // The fan-outs, called by the capture thread. A listener's exception passes
    // on to the caller; the listeners after it miss that call.
    void sendAudio(const std::vector<std::uint8_t>& block) override;
    void pauseAudio() override;
    void setVolume(double volume) override;
    void setSendAudioFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;

private:
    typedef IceUtil::Mutex::Lock Lock;

    // Makes the recorder for mode, or leaves none (with the log line saying why).
    // An exception from the recorder's setDevice reaches the caller, the
    // recorder kept.
    void createRecorderAndMixer(RecordMode mode);
    // Makes and starts the capture thread; a failure is logged.
    void startCapture();
    // Runs call on every listener in order, under the mutex.
    template <class Call> void fanOut(Call call);

    IceUtil::Mutex m_mutex;
    RecorderThreadPtr m_thread;
    IMixerPtr m_mixer;
    IRecorderPtr m_recorder;
    std::vector<IAudioListenerPtr> m_listeners;
    RecordMode m_recordMode = RecordModeDefault;
};

typedef std::shared_ptr<RecorderSubsystem> RecorderSubsystemPtr;

} // namespace ZyrAudio
