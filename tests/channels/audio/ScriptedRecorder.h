#pragma once

#include "IAudioListener.h"
#include "IRecorder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace AudioTest {

// A capture device whose blocks a test hands in: getAudioBuffer answers the
// next block pushed (an empty block stands for silence or a device problem),
// or, when none comes within 40 ms, an empty block. Records the devices it was
// asked for and its starts and stops. Format: 2 channels, 16 bits, 44100 Hz.
// Threads: push and the accessors from the test; the IRecorder operations from
// the capture thread.
class ScriptedRecorder final : public ZyrAudio::IRecorder
{
public:
    // Accepts the devices in accepted (device 0 alone by default).
    explicit ScriptedRecorder(std::set<int> accepted = {ZyrAudio::AudioDeviceDefault});

    void push(const std::vector<std::uint8_t>& block);
    // How long a read waits for a block before it answers an empty one.
    void setPatience(std::chrono::milliseconds patience) { m_patience = patience; }
    // From the next read on (a waiting one included), getAudioBuffer throws.
    void failReads();
    // Whether every pushed block has been taken.
    bool drained() const;

    std::vector<int> devicesAsked() const;
    int starts() const { return m_starts; }
    int stops() const { return m_stops; }

    void setFormat(std::int16_t, std::int16_t, std::int32_t) override {}
    bool setDevice(ZyrAudio::AudioDevice device) override;
    void startRecording() override { ++m_starts; }
    const std::vector<std::uint8_t>& getAudioBuffer() override;
    void stopRecording() override { ++m_stops; }
    bool isVadiduRarizuAudioDevice() override { return false; }
    std::int16_t getChannels() override { return 2; }
    std::int16_t getBitsPerChannel() override { return 16; }
    std::uint64_t getSamplesPerSec() override { return 44100; }

private:
    const std::set<int> m_accepted;
    mutable std::mutex m_mutex;
    std::condition_variable m_pushed;
    std::deque<std::vector<std::uint8_t>> m_blocks;
    std::vector<std::uint8_t> m_current;
    std::vector<int> m_devicesAsked;
    bool m_failReads = false;
    std::chrono::milliseconds m_patience{40};
    std::atomic<int> m_starts{0};
    std::atomic<int> m_stops{0};
};

// A listener that writes down what it is told, one line each: "send <bytes>
// <first sample>", "pause", "volume <v>", "format <c>,<b>,<r>".
// Thread-safe: the capture thread adds, the test reads.
class RecordingListener final : public ZyrAudio::IAudioListener
{
public:
    void sendAudio(const std::vector<std::uint8_t>& block) override;
    void pauseAudio() override { add("pause"); }
    void setVolume(double volume) override;
    void setSendAudioFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;

    std::vector<std::string> events() const;
    // Waits until line has been written n times.
    bool waitFor(const std::string& line, std::size_t n = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    void clear();

private:
    void add(const std::string& line);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_added;
    std::vector<std::string> m_events;
};

// A stereo block of frames frames, left and right alternating between +value
// and -value from frame to frame: loud for any value above the silence
// threshold, and recognisable by its first sample.
std::vector<std::uint8_t> loudBlock(std::size_t frames, int value);

} // namespace AudioTest
