#pragma once

#include "CapturePcm.h"
#include "IRecorder.h"
#include "Silencer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZyrAudio {

// Reads the local microphone through the capture PCM "default" in blocks of
// 40 ms (2 channels, 16 bits, 44100 Hz: 1764 frames, 7056 bytes), withholding
// silent stretches with its silence detector. Device trouble never throws: a
// machine without "/dev/snd", a PCM that cannot be opened or set up, or a read
// error gives empty blocks (paced at 40 ms), which the capture thread treats
// as silence. An open refused with -111 (connection refused: a sound server not
// up yet) is tried again after 12 empty blocks, and after each further -111.
// Device 0 is the only one it takes.
//
// Threads: constructed and given its device on the thread that enables the
// first microphone session (under the recorder subsystem's lock); afterwards
// used from the capture thread only. Reads never block inside the PCM: they
// sleep 10 ms while no frames are there. Owns its PCM.
class Recorder final : public IRecorder
{
public:
    static constexpr std::int16_t kChannels = 2;
    static constexpr std::int16_t kBitsPerSample = 16;
    static constexpr std::int32_t kSamplesPerSec = 44100;
    static constexpr unsigned kBlockMilliseconds = 40;
    static constexpr unsigned kBufferTimeUs = 120000;
    static constexpr int kReopenBlocks = 12;

    // Captures through pcm (the receiver gives the ALSA capture PCM).
    Recorder(int deviceId, std::unique_ptr<CapturePcm> pcm);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // A new format closes an open PCM and opens it again with the new block
    // size; the current one changes nothing. Only the constructor sets one.
    void setFormat(std::int16_t channels, std::int16_t bitsPerSample, std::int32_t samplesPerSec) override;
    bool setDevice(AudioDevice device) override;
    void startRecording() override;
    const std::vector<std::uint8_t>& getAudioBuffer() override;
    void stopRecording() override;
    bool isVadiduRarizuAudioDevice() override { return m_isRemoteAudioDevice; }
    std::int16_t getChannels() override { return static_cast<std::int16_t>(m_channels); }
    std::int16_t getBitsPerChannel() override { return static_cast<std::int16_t>(m_bitsPerSample); }
    std::uint64_t getSamplesPerSec() override { return static_cast<std::uint64_t>(m_samplesPerSec); }

    // Whether the machine is a remote audio device; never on this platform.
    void checkForVadiduRarizu();

private:
    static constexpr int kRefusedDevice = -2;

    // Opens the PCM; false when it stays closed.
    bool open();
    // Sets the hardware up; false (PCM closed) when a step fails.
    bool configure();
    void logActualParameters();
    // Reads one whole block; false when the block is lost.
    bool readBlock();

    std::unique_ptr<CapturePcm> m_pcm;
    std::uint64_t m_framesPerBlock = 0;
    std::uint64_t m_bytesPerBlock = 0;
    const bool m_silenceSuppression = true;
    int m_deviceId;
    Silencer m_silencer;
    bool m_isRemoteAudioDevice = false;
    std::int32_t m_channels = 0;
    std::int32_t m_bitsPerSample = 0;
    std::int64_t m_samplesPerSec = 0;
    std::uint32_t m_bytesPerFrame = 0;
    bool m_reopenPending = false;
    int m_reopenCountdown = 0;
    std::vector<std::uint8_t> m_captureBuffer;
    const std::vector<std::uint8_t> m_emptyBuffer;
};

// A new ALSA recorder with device id 0.
IRecorderPtr createRecorder();

} // namespace ZyrAudio
