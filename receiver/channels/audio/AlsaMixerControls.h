#pragma once

#include "MixerControls.h"

#include <memory>
#include <vector>

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;
typedef struct _snd_mixer_selem_id snd_mixer_selem_id_t;

namespace ZyrAudio {

// MixerControls over the ALSA simple-mixer interface of one card. The handle
// opened by open() is closed on destruction. Elements are kept by their ids
// (name and index) and looked up at each use, so that a control the card has
// removed meanwhile is never touched. One thread at a time.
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
    struct IdDeleter
    {
        void operator()(snd_mixer_selem_id_t* id) const;
    };
    typedef std::unique_ptr<snd_mixer_selem_id_t, IdDeleter> ElementId;

    // The element counted at that index, as the mixer holds it now; null when
    // the card has removed it (or it was never there).
    snd_mixer_elem_t* at(std::size_t element) const;

    snd_mixer_t* m_handle = nullptr;
    std::vector<ElementId> m_elements; // at the last count(); null where no id could be kept
};

} // namespace ZyrAudio
