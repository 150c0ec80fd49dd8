/*
 * Stands in for the audio device and for the receiver of its sound, so that a capture thread can
 * be tested without hardware. A test pushes blocks or a failure, the thread fetches them with
 * getAudioBuffer(), and the listener turns each call it gets into a line of text that the test
 * waits for or compares. Each class guards its state with its own mutex and wakes waiters through
 * a condition variable.
 */
#include "ScriptedRecorder.h"

#include "AudioTestSupport.h"

#include <algorithm>
#include <stdexcept>

namespace AudioTest {

ScriptedRecorder::ScriptedRecorder(std::set<int> accepted) : m_accepted(std::move(accepted)) {}

void ScriptedRecorder::push(const std::vector<std::uint8_t>& block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_blocks.push_back(block);
    m_pushed.notify_all();
}

bool ScriptedRecorder::drained() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks.empty();
}

std::vector<int> ScriptedRecorder::devicesAsked() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devicesAsked;
}

bool ScriptedRecorder::setDevice(ZyrAudio::AudioDevice device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Refused devices are recorded too.
    m_devicesAsked.push_back(device);
    return m_accepted.count(device) != 0;
}

void ScriptedRecorder::failReads()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failReads = true;
    m_pushed.notify_all();
}

// The reference points to m_current, which the next call overwrites, so only one thread may read
// at a time. When patience runs out without a push, the block is empty.
const std::vector<std::uint8_t>& ScriptedRecorder::getAudioBuffer()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_current.clear();
    m_pushed.wait_for(lock, m_patience, [this] { return !m_blocks.empty() || m_failReads; });
    // A failure comes before blocks still queued and repeats on every later call.
    if (m_failReads)
        throw std::runtime_error("the device went away");
    if (!m_blocks.empty()) {
        m_current = m_blocks.front();
        m_blocks.pop_front();
    }
    return m_current;
}

void RecordingListener::add(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(line);
    m_added.notify_all();
}

void RecordingListener::sendAudio(const std::vector<std::uint8_t>& block)
{
    // Blocks too short for a sample are shown with 0.
    const int first = block.size() >= 2 ? static_cast<std::int16_t>(block[0] | (block[1] << 8)) : 0;
    add("send " + std::to_string(block.size()) + " " + std::to_string(first));
}

void RecordingListener::setVolume(double volume)
{
    add("volume " + std::to_string(volume));
}

void RecordingListener::setSendAudioFormat(std::int16_t channels, std::int16_t bitsPerSample,
                                           std::int32_t samplesPerSec)
{
    add("format " + std::to_string(channels) + "," + std::to_string(bitsPerSample) + "," +
        std::to_string(samplesPerSec));
}

std::vector<std::string> RecordingListener::events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

bool RecordingListener::waitFor(const std::string& line, std::size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_added.wait_for(lock, timeout, [&] {
        // Counts events since the last clear(), including those that came before the wait began.
        return static_cast<std::size_t>(std::count(m_events.begin(), m_events.end(), line)) >= n;
    });
}

void RecordingListener::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
}

std::vector<std::uint8_t> loudBlock(std::size_t frames, int value)
{
    std::vector<int> samples;
    samples.reserve(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // The sign alternates by frame and both channels are equal, so value 1001 spans 2002 and
        // the first sample identifies the block.
        const int v = i % 2 == 0 ? value : -value;
        samples.push_back(v);
        samples.push_back(v);
    }
    return pcm(samples);
}

} // namespace AudioTest
