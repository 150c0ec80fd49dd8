#pragma once

#include "IMixer.h"
#include "MixerControls.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ZyrAudio {

// The master playback volume of the local sound card through its simple-mixer
// elements. Construction opens the "default" card and finds the elements it
// knows by name (a second list serves the thin client whose card has no
// "Master"), and keeps the headphone jack-sense element it finds. So that sound
// is audible on the workstation, it then switches playback on for every element
// it found, jack sense last (not on the thin client's "Speaker" card), and sets
// PCM, line and wave to 72 % of the top of their range. The master line then
// reads from the master element and writes the master, mono and headphone
// elements, each mapped over its own range. Without any known element nothing
// is changed, reading answers 0.5 and writing answers 1.
// Threads: one at a time (IMixer). Owns its controls.
class Mixer final : public IMixer
{
public:
    explicit Mixer(std::unique_ptr<MixerControls> controls);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    std::int32_t setOutputDevice(AudioDevice device) override;
    std::int32_t setInputDevice(AudioDevice device) override;
    std::int32_t getVolume(MixerLine line, double* volume) override;
    std::int32_t setVolume(MixerLine line, double volume) override;
    std::int32_t getMute(MixerLine line, std::uint64_t* muted) override;
    std::int32_t setMute(MixerLine line, std::uint64_t muted) override;
    std::int32_t setInput(MixerLine line) override;

private:
    enum { SlotMaster, SlotMono, SlotHeadphone, SlotPcm, SlotLine, SlotWave, SlotCount };
    struct Slot
    {
        bool present = false;
        std::size_t element = 0;
        std::string name; // at most 127 characters
        long top = 0;
        long bottom = 0;
    };
    struct Search;

    // Walks the active elements, filling the slots whose names match; answers
    // the number of matches.
    int search(const Search* names, std::size_t count);
    // Switches playback on for the elements found, in slot order, jack sense last.
    void switchPlaybackOn();
    void fill(Slot& slot, std::size_t element, const std::string& name);

    std::unique_ptr<MixerControls> m_controls;
    bool m_noControls = false;
    std::int32_t m_lastResult = 0;
    std::int32_t m_elementCount = 0;
    Slot m_slots[SlotCount];
    Slot m_jackSense; // no range
};

// A new mixer on the ALSA "default" card; each call opens its own.
IMixerPtr createMixer();

} // namespace ZyrAudio
