#pragma once

#include "CapturePcm.h"

typedef struct _snd_pcm snd_pcm_t;

namespace ZyrAudio {

// CapturePcm over the ALSA library: the "default" PCM, its hardware
// parameters, and "/dev/snd" as the sign that the machine has sound devices.
// The PCM opened is closed on destruction. One thread at a time.
class AlsaCapturePcm final : public CapturePcm
{
public:
    AlsaCapturePcm() = default;
    ~AlsaCapturePcm() override;
    AlsaCapturePcm(const AlsaCapturePcm&) = delete;
    AlsaCapturePcm& operator=(const AlsaCapturePcm&) = delete;

    bool devicesPresent() override;
    int open() override;
    bool isOpen() const override { return m_pcm != nullptr; }
    Step configure(unsigned channels, unsigned rate, unsigned bufferTimeUs, unsigned periodTimeUs) override;
    bool bufferTime(unsigned& microseconds) override;
    bool periodTime(unsigned& microseconds) override;
    bool rate(unsigned& samplesPerSec) override;
    long read(std::uint8_t* buffer, std::size_t frames) override;
    int prepare() override;
    void close() override;

private:
    snd_pcm_t* m_pcm = nullptr;
};

} // namespace ZyrAudio
