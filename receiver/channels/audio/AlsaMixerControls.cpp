#include "AlsaMixerControls.h"

#include <alsa/asoundlib.h>

namespace ZyrAudio {

AlsaMixerControls::~AlsaMixerControls()
{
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

std::size_t AlsaMixerControls::count()
{
    m_elements.clear();
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(m_handle); e; e = snd_mixer_elem_next(e))
        m_elements.push_back(e);
    return m_elements.size();
}

snd_mixer_elem_t* AlsaMixerControls::at(std::size_t element) const
{
    return element < m_elements.size() ? m_elements[element] : nullptr;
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
    snd_mixer_elem_t* e = at(element);
    if (!e)
        return false;
    // Changes made by other programs since the last look.
    snd_mixer_handle_events(m_handle);
    return snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &value) == 0;
}

bool AlsaMixerControls::setPlaybackVolume(std::size_t element, long value)
{
    snd_mixer_elem_t* e = at(element);
    return e && snd_mixer_selem_set_playback_volume_all(e, value) == 0;
}

bool AlsaMixerControls::switchPlaybackOn(std::size_t element)
{
    snd_mixer_elem_t* e = at(element);
    return e && snd_mixer_selem_has_playback_switch(e) && snd_mixer_selem_set_playback_switch_all(e, 1) == 0;
}

} // namespace ZyrAudio
