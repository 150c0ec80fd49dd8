#pragma once

#include <cstddef>
#include <string>

namespace ZyrAudio {

// The simple-mixer elements of one sound card, as Mixer needs them: the four
// opening steps, then elements by index from 0 to count() - 1. Backends: ALSA
// (AlsaMixerControls) and, in tests, a table of elements. Owned by one Mixer and
// called on its thread only.
class MixerControls
{
public:
    virtual ~MixerControls();

    // Each step answers 0 or a negative error number; open first.
    virtual int open() = 0;
    virtual int attach(const std::string& card) = 0;
    virtual int registerSimpleElements() = 0;
    virtual int load() = 0;

    // Counts the elements afresh; indexes below stay valid until the next count
    // (one whose element the card removed meanwhile answers as having nothing).
    virtual std::size_t count() = 0;
    virtual bool isActive(std::size_t element) = 0;
    virtual std::string name(std::size_t element) = 0;
    // The playback volume range; false when the element has none.
    virtual bool playbackRange(std::size_t element, long& minimum, long& maximum) = 0;
    virtual bool hasFrontLeftPlayback(std::size_t element) = 0;
    // The front-left playback volume, current as of this call.
    virtual bool frontLeftVolume(std::size_t element, long& value) = 0;
    // The playback volume of all channels.
    virtual bool setPlaybackVolume(std::size_t element, long value) = 0;
    // Switches playback on for all channels; false when the element has no
    // playback switch.
    virtual bool switchPlaybackOn(std::size_t element) = 0;
};

} // namespace ZyrAudio
