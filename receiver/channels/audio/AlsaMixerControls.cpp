/*
 * Lists the simple mixer elements of one card and reads or changes their playback settings. open,
 * attach, registerSimpleElements and load prepare the shared handle in that order; count then
 * records the element ids. The other calls take an index into that list, which at() turns back
 * into a live element, and answer false or an empty name when there is none.
 */
#include "AlsaMixerControls.h"

#include <alsa/asoundlib.h>

namespace ZyrAudio {

AlsaMixerControls::~AlsaMixerControls()
{
    // The ids in m_elements are separate allocations, so they can be freed after the mixer is
    // closed.
    if (m_handle)
        snd_mixer_close(m_handle);
}

int AlsaMixerControls::open()
{
    return snd_mixer_open(&m_handle, 0);
}

int AlsaMixerControls::attach(const std::string& card)
{
    return snd_mixer_attach(m_handle, card.c_str());
}

int AlsaMixerControls::registerSimpleElements()
{
    return snd_mixer_selem_register(m_handle, nullptr, nullptr);
}

int AlsaMixerControls::load()
{
    return snd_mixer_load(m_handle);
}

void AlsaMixerControls::IdDeleter::operator()(snd_mixer_selem_id_t* id) const
{
    snd_mixer_selem_id_free(id);
}

std::size_t AlsaMixerControls::count()
{
    // Starts the list afresh, so an index from an earlier count may now mean another element.
    m_elements.clear();
    for (snd_mixer_elem_t* e = m_handle ? snd_mixer_first_elem(m_handle) : nullptr; e; e = snd_mixer_elem_next(e)) {
        snd_mixer_selem_id_t* id = nullptr;
        if (snd_mixer_selem_id_malloc(&id) == 0)
            snd_mixer_selem_get_id(e, id);
        // Added even when id is null, to keep indexes in step with the card: if the second of
        // three allocations fails, the count is still 3 and at(1) gives null.
        m_elements.emplace_back(id);
    }
    return m_elements.size();
}

snd_mixer_elem_t* AlsaMixerControls::at(std::size_t element) const
{
    if (!m_handle || element >= m_elements.size() || !m_elements[element])
        return nullptr;
    return snd_mixer_find_selem(m_handle, m_elements[element].get());
}

bool AlsaMixerControls::isActive(std::size_t element)
{
    snd_mixer_elem_t* e = at(element);
    return e && snd_mixer_selem_is_active(e);
}

std::string AlsaMixerControls::name(std::size_t element)
{
    snd_mixer_elem_t* e = at(element);
    const char* text = e ? snd_mixer_selem_get_name(e) : nullptr;
    return text ? text : "";
}

bool AlsaMixerControls::playbackRange(std::size_t element, long& minimum, long& maximum)
{
    snd_mixer_elem_t* e = at(element);
    // The range is asked for only when the element has a playback volume; otherwise minimum and
    // maximum stay as they were.
    return e && snd_mixer_selem_has_playback_volume(e) &&
           snd_mixer_selem_get_playback_volume_range(e, &minimum, &maximum) == 0;
}

bool AlsaMixerControls::hasFrontLeftPlayback(std::size_t element)
{
    snd_mixer_elem_t* e = at(element);
    return e && snd_mixer_selem_has_playback_channel(e, SND_MIXER_SCHN_FRONT_LEFT);
}

bool AlsaMixerControls::frontLeftVolume(std::size_t element, long& value)
{
    if (!m_handle)
        return false;
    // Changes made by other programs since the last look, first: they may
    // remove the element, and with it what a pointer taken before would hold.
    snd_mixer_handle_events(m_handle);
    snd_mixer_elem_t* e = at(element);
    return e && snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &value) == 0;
}

bool AlsaMixerControls::setPlaybackVolume(std::size_t element, long value)
{
    snd_mixer_elem_t* e = at(element);
    // Sets every playback channel to the same value, although frontLeftVolume reads back only one.
    return e && snd_mixer_selem_set_playback_volume_all(e, value) == 0;
}

bool AlsaMixerControls::switchPlaybackOn(std::size_t element)
{
    snd_mixer_elem_t* e = at(element);
    // An element without a playback switch gives false, just as a failed change does.
    return e && snd_mixer_selem_has_playback_switch(e) && snd_mixer_selem_set_playback_switch_all(e, 1) == 0;
}

} // namespace ZyrAudio
