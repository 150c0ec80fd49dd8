#pragma once

#include "MixerControls.h"

#include <vector>

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

namespace ZyrAudio {

// MixerControls over the ALSA simple-mixer interface of one card. The handle
// opened by open() is closed on destruction. One thread at a time.
class AlsaMixerControls final : public MixerControls
{
public:
    AlsaMixerControls() = default;
    ~AlsaMixerControls() override;
    AlsaMixerControls(const AlsaMixerControls&) = delete;
    AlsaMixerControls& operator=(const AlsaMixerControls&) = delete;

    int open() override;
    int attach(const std::string& card) override;
    int registerSimpleElements() override;
    int load() override;
    std::size_t count() override;
    bool isActive(std::size_t element) override;
    std::string name(std::size_t element) override;
    bool playbackRange(std::size_t element, long& minimum, long& maximum) override;
    bool hasFrontLeftPlayback(std::size_t element) override;
    bool frontLeftVolume(std::size_t element, long& value) override;
    bool setPlaybackVolume(std::size_t element, long value) override;
    bool switchPlaybackOn(std::size_t element) override;

private:
    snd_mixer_elem_t* at(std::size_t element) const;

    snd_mixer_t* m_handle = nullptr;
    std::vector<snd_mixer_elem_t*> m_elements;
};

} // namespace ZyrAudio
