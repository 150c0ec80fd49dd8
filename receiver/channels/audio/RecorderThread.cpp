/*
 * Pulls blocks from the recorder on its own thread and pushes them to the listener, turning a run
 * of empty or muted blocks into a single pause. Where a mixer is given, its volume and mute are
 * polled between reads, and a value that cannot be read is no longer watched.
 */
#include "RecorderThread.h"

#include "Logger.h"

namespace ZyrAudio {

namespace {

// Blocks between two polls of the mixer while nothing changes (the poll comes
// on the seventh).
constexpr int kBlocksBetweenPolls = 5;

} // namespace

IAudioListener::~IAudioListener() = default;

RecorderThread::RecorderThread(IAudioListener& listener, const IRecorderPtr& recorder, const IMixerPtr& mixer)
    : IceUtil::Thread("RecorderThread"), m_listener(listener), m_recorder(recorder), m_mixer(mixer)
{
}

void RecorderThread::stop()
{
    m_stop = true;
}

void RecorderThread::run()
{
    try {
        capture();
    } catch (...) {
        ZLOG_ERROR("RecorderThread::run - unknown exception, recorder thread stopped");
        // An exception skips the normal stop at the end of capture, so the recorder is stopped
        // here instead.
        m_recorder->stopRecording();
    }
}

void RecorderThread::capture()
{
    m_recorder->startRecording();
    Watch watch;
    startWatching(watch);
    bool sending = false;
    while (!m_stop) {
        if (watch.volumeWatched || watch.muteWatched)
            poll(watch);
        const std::vector<std::uint8_t>& block = m_recorder->getAudioBuffer();
        // A stop may arrive while the read is waiting; the block just read is then dropped.
        if (m_stop)
            break;
        // A muted block is handled like an empty one: the first after sound pauses the listener,
        // the following ones do nothing.
        if (!block.empty() && watch.mute == 0) {
            sending = true;
            m_listener.sendAudio(block);
        } else if (sending) {
            m_listener.pauseAudio();
            sending = false;
        }
    }
    if (sending)
        m_listener.pauseAudio();
    m_recorder->stopRecording();
}

void RecorderThread::startWatching(Watch& watch)
{
    // With both watches off the loop does not call poll, which uses the mixer without a null
    // check.
    if (!m_mixer) {
        watch.volumeWatched = false;
        watch.muteWatched = false;
        return;
    }
    if (m_mixer->getVolume(MixerLineMaster, &watch.volume) != 0) {
        ZLOG_DEBUG("Could not open volume. Volume will not be monitored.");
        watch.volume = 1.0;
        watch.volumeWatched = false;
    }
    if (!m_recorder->isVadiduRarizuAudioDevice()) {
        ZLOG_DEBUG("Mute will not be monitored with real audio hardware.");
        // Mute must be 0 here, since any other value would withhold every block.
        watch.mute = 0;
        watch.muteWatched = false;
    } else if (m_mixer->getMute(MixerLineMaster, &watch.mute) != 0) {
        ZLOG_DEBUG("Could not open mute. Mute will not be monitored.");
        watch.mute = 0;
        watch.muteWatched = false;
    }
}

void RecorderThread::poll(Watch& watch)
{
    // Six calls raise the counter from 0 to 6 and the seventh gets past this test.
    if (watch.pollCounter <= kBlocksBetweenPolls) {
        ++watch.pollCounter;
        return;
    }
    bool changed = false;
    if (watch.volumeWatched) {
        double volume = watch.volume;
        if (m_mixer->getVolume(MixerLineMaster, &volume) != 0) {
            ZLOG_ERROR("Error obtaining new volume. Volume monitoring disabled.");
            watch.volumeWatched = false;
        } else if (volume != watch.volume) {
            watch.volume = volume;
            changed = true;
            m_listener.setVolume(volume);
        }
    }
    if (watch.muteWatched) {
        std::uint64_t mute = watch.mute;
        if (m_mixer->getMute(MixerLineMaster, &mute) != 0) {
            ZLOG_ERROR("Error obtaining new mute. Mute monitoring disabled.");
            watch.muteWatched = false;
        } else if (mute != watch.mute) {
            // Mute is not passed to the listener; the loop applies it to the block it reads next.
            watch.mute = mute;
            changed = true;
        }
    }
    // After a change the counter stays at 6, so the next block polls again and a moving volume is
    // followed block by block.
    if (!changed)
        watch.pollCounter = 0;
}

} // namespace ZyrAudio
