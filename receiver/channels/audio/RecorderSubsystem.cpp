/*
 * Runs one shared microphone capture for the listeners registered here. The first registration
 * makes the recorder and then the thread, which calls back into the fan-out methods; these take
 * the same mutex as registration and removal, so the listener list cannot change while a block is
 * being delivered. When the last listener leaves, the capture's state is cleared under the mutex
 * and the thread is joined outside it.
 */
#include "RecorderSubsystem.h"

#include "Logger.h"
#include "QtString.h"

#include <algorithm>

namespace ZyrAudio {

RecorderSubsystem::RecorderSubsystem() = default;

RecorderSubsystem::~RecorderSubsystem() = default;

bool RecorderSubsystem::addAudioListener(const IAudioListenerPtr& listener, RecordMode mode)
{
    Lock lock(m_mutex);
    // A recorder that is set stands for a running capture: later listeners share it and must match
    // the mode stored with it.
    if (!m_recorder) {
        createRecorderAndMixer(mode);
        m_recordMode = mode;
    }
    if (!m_recorder || mode != m_recordMode) {
        ZLOG_ERROR("RecorderSubsystem::addAudioListener: No valid recorder or recorder in wrong mode");
        return false;
    }
    // The listener learns format and volume before it enters the list, so no block can reach it
    // ahead of them.
    listener->setSendAudioFormat(m_recorder->getChannels(), m_recorder->getBitsPerChannel(),
                                 static_cast<std::int32_t>(m_recorder->getSamplesPerSec()));
    double volume = 1.0;
    // Without a mixer the volume stays at 1.0.
    if (m_mixer && m_mixer->getVolume(MixerLineMaster, &volume) != 0)
        ZLOG_ERROR("RecorderSubsystem::addAudioListener: error obtaining volume");
    listener->setVolume(volume);
    m_listeners.push_back(listener);
    if (!m_thread)
        startCapture();
    return true;
}

void RecorderSubsystem::startCapture()
{
    try {
        m_thread = new RecorderThread(*this, m_recorder, m_mixer);
        m_thread->start();
    } catch (...) {
        // A thread that did not start stays in the handle: no capture runs
        // until the last listener has left and a new one starts afresh.
        ZLOG_ERROR("RecorderSubsystem::addAudioListener: Caught (...) while creating or starting recorder thread.");
    }
}

void RecorderSubsystem::createRecorderAndMixer(RecordMode mode)
{
    try {
        m_recorder = createRecorder();
    } catch (...) {
        ZLOG_ERROR("RecorderSubsystem::createRecorderAndMixer - createRecorder failed");
        m_recorder = nullptr;
        return;
    }
    // An exception from setDevice reaches the caller.
    bool accepted = false;
    // In capture mode the second device is tried only when the first is refused; an unknown mode
    // asks for none and ends up refused.
    if (mode == RecordModeDefault)
        accepted = m_recorder->setDevice(AudioDeviceMixerInput);
    else if (mode == RecordModeCapture)
        accepted = m_recorder->setDevice(AudioDeviceAlternative) || m_recorder->setDevice(AudioDeviceDefault);
    if (accepted)
        return;
    if (mode == RecordModeDefault)
        ZLOG_INFO("RecorderSubsystem::createRecorderAndMixer - default record device not found");
    else if (mode == RecordModeCapture)
        ZLOG_ERROR("RecorderSubsystem::createRecorderAndMixer - audio device not found");
    else
        ZLOG_ERROR("RecorderSubsystem::createRecorderAndMixer - invalid mode, audio disabled");
    // Dropping the refused recorder makes the registration fail and lets the next one try afresh.
    m_recorder = nullptr;
}

void RecorderSubsystem::removeAudioListener(const IAudioListenerPtr& listener)
{
    RecorderThreadPtr thread;
    {
        Lock lock(m_mutex);
        const auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
        if (found != m_listeners.end()) {
            // Pausing and erasing under one lock means no block can follow the pause.
            listener->pauseAudio();
            m_listeners.erase(found);
        }
        if (!m_listeners.empty())
            return;
        // The swap leaves m_thread null at once, so a listener that joins during the wait below
        // gets a new recorder and thread. The old thread holds its own recorder and mixer
        // pointers, so clearing the members does not take them from its loop.
        thread.swap(m_thread);
        m_recorder = nullptr;
        m_mixer = nullptr;
    }
    // Without the mutex: the capture thread takes it for every block it delivers.
    // A thread that never started cannot be joined: the Ice exception that says
    // so reaches the caller, after the capture's state is cleared.
    if (thread) {
        // The stop must come before the join, or the loop would go on and the join would keep
        // waiting.
        thread->stop();
        thread->getThreadControl().join();
    }
}

template <class Call> void RecorderSubsystem::fanOut(Call call)
{
    Lock lock(m_mutex);
    for (const IAudioListenerPtr& listener : m_listeners)
        call(*listener);
}

void RecorderSubsystem::sendAudio(const std::vector<std::uint8_t>& block)
{
    fanOut([&block](IAudioListener& listener) { listener.sendAudio(block); });
}

void RecorderSubsystem::pauseAudio()
{
    fanOut([](IAudioListener& listener) { listener.pauseAudio(); });
}

void RecorderSubsystem::setVolume(double volume)
{
    fanOut([volume](IAudioListener& listener) { listener.setVolume(volume); });
}

void RecorderSubsystem::setSendAudioFormat(std::int16_t channels, std::int16_t bitsPerSample,
                                           std::int32_t samplesPerSec)
{
    fanOut([=](IAudioListener& listener) { listener.setSendAudioFormat(channels, bitsPerSample, samplesPerSec); });
}

} // namespace ZyrAudio
