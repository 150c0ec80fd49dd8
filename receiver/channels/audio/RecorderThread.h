#pragma once

#include "IAudioListener.h"
#include "IMixer.h"
#include "IRecorder.h"

#include <IceUtil/Thread.h>

#include <atomic>

namespace ZyrAudio {

// The one capture thread of the process: starts its recorder, reads block
// after block, hands every block that is not empty (and not muted) to its
// listener, and tells the listener once with pauseAudio when blocks stop
// coming (silence, device trouble, the end of the capture). Given a mixer it
// also watches the master line's volume and mute about every seventh block and
// passes volume changes on; the recorder subsystem gives it none.
//
// Threads: run on the thread itself; stop from any other thread, noticed after
// the current block. The listener, recorder and mixer are used from this thread
// only while it runs. Nothing escapes run: a failure ends the thread with an
// ERROR line and the recorder stopped (the recorder's stopRecording must not
// throw, as the ALSA recorder's cannot). Owned through a counted handle by the
// subsystem, which stops and joins it; the listener must outlive it.
class RecorderThread final : public IceUtil::Thread
{
public:
    RecorderThread(IAudioListener& listener, const IRecorderPtr& recorder, const IMixerPtr& mixer);

    void run() override;
    // Asks the loop to end; returns at once.
    virtual void stop();

private:
    // What the loop watches of the mixer's master line.
    struct Watch
    {
        double volume = 1.0;
        std::uint64_t mute = 0;
        bool volumeWatched = true;
        bool muteWatched = true;
        int pollCounter = 0;
    };
    void startWatching(Watch& watch);
    void poll(Watch& watch);
    void capture();

    IAudioListener& m_listener;
    const IRecorderPtr m_recorder;
    const IMixerPtr m_mixer;
    std::atomic<bool> m_stop{false};
};

typedef IceUtil::Handle<RecorderThread> RecorderThreadPtr;

} // namespace ZyrAudio
